#pragma once
// A job's progress as a test sees it: every report kept in order, an optional action on each (a
// test may throw from it), and a cancel the test asks for.

#include "foundation/Progress.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Tamrovel::Testing {

class CRecordingProgress : public IProgress {
public:
    void OnStatus(const std::string& text, int position) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_reports.emplace_back(text, position);
        }
        if (onReport)
            onReport(text, position);
    }
    bool IsCancelRequested() const override { return cancelled; }

    std::vector<int> Positions() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<int> positions;
        for (const auto& report : m_reports)
            positions.push_back(report.second);
        return positions;
    }

    std::function<void(const std::string& text, int position)> onReport;
    std::atomic<bool> cancelled{false};

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_reports;
};

}  // namespace Tamrovel::Testing
