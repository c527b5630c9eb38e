#pragma once
// What the folder choice dialog does with its path box, without the window.

#include "foundation/Message.h"

#include <filesystem>
#include <functional>
#include <string>

namespace Tamrovel::Dialog::MFC {

class CSelectFolderLogic {
public:
    // What OK leads to: the dialog closes, or a message (caption "提示") and the dialog stays.
    struct Verdict {
        bool close = false;
        Tamrovel::Message message;
        bool focusPath = false;
    };

    // The folder browsers the Browse button uses: SelectDir and SelectNotExistDir with the owner
    // and title bound.
    struct Browsers {
        std::function<bool(std::filesystem::path& result, const std::filesystem::path& initial)> selectDir;
        std::function<bool(std::filesystem::path& result, const std::filesystem::path& initial, const std::string& newName)>
            selectNotExistDir;
    };

    CSelectFolderLogic(bool mustExist, std::string newName) : m_bMustExist(mustExist), m_strNewName(std::move(newName))
    {
    }

    // The path box's text after Browse: the browser's result, empty after a cancelled browser.
    std::string Browse(const std::string& pathText, const Browsers& browsers) const;
    Verdict Confirm(const std::string& pathText);

    bool MustExist() const { return m_bMustExist; }
    const std::string& GetPath() const { return m_strPath; }

private:
    bool m_bMustExist;
    std::string m_strNewName;
    std::string m_strPath;
};

}  // namespace Tamrovel::Dialog::MFC
