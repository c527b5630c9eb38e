#pragma once
// The package's record of unfinished synchronisation work, Progress.txt in the package folder,
// rewritten whole (through a temporary file) at every change, so a run killed at any moment
// leaves the last confirmed state; only an upload's confirmed position, which moves with every
// piece, is written at most once a second and at the upload's end (a killed run then sends again
// at most a second's worth of pieces):
//   - every upload under way with the position up to which the server confirmed its pieces and
//     the size and time the file had when its upload was announced;
//   - every node whose files are not all in step yet (with the direction), so the next run plans
//     it again whatever the two trees' times say.
// Lines (CP936, CR LF):  Node,<direction>,<id>  and  Upload,<root>,<position>,<size>,<time>,<name>.
// Lines that cannot be read are dropped; a record that cannot be written (a package on a read-only
// medium) only costs the resume across runs.

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace Tamrovel::Sync {

class CTransferRecord {
public:
    // Reads the file when there is one.
    explicit CTransferRecord(std::filesystem::path file);
    ~CTransferRecord();
    CTransferRecord(const CTransferRecord&) = delete;
    CTransferRecord& operator=(const CTransferRecord&) = delete;

    const std::filesystem::path& Path() const { return m_file; }

    // Where an upload of the file goes on: the confirmed position of its record when the file
    // still has the recorded size and time and the position lies inside it, else 0.
    long UploadPosition(long root, const std::string& name, long size, long time) const;
    // Whether an upload of the name is recorded (whatever its size and time).
    bool HasUpload(long root, const std::string& name) const;
    // Records the confirmed position of an upload (0 when it has just been announced).
    void SetUpload(long root, const std::string& name, long position, long size, long time);
    // Writes a confirmed position not yet written (also done by the destructor).
    void WritePending();
    void EndUpload(long root, const std::string& name);

    bool IsNodeUnfinished(long direction, long id) const;
    void BeginNode(long direction, long id);
    void EndNode(long direction, long id);

private:
    struct Upload {
        long root;
        std::string name;
        long position;
        long size;
        long time;
    };
    std::vector<Upload>::const_iterator FindUpload(long root, const std::string& name) const;
    // Writes the file; a file that cannot be written is left as it is.
    void Save();

    static constexpr std::chrono::seconds kPositionInterval{1};

    std::filesystem::path m_file;
    mutable std::mutex m_lock;
    std::vector<Upload> m_uploads;
    std::set<std::pair<long, long>> m_nodes;  // (upload 0 / download 1, node id)
    bool m_pending = false;                   // a position not yet written
    std::chrono::steady_clock::time_point m_saved;
};

}  // namespace Tamrovel::Sync
