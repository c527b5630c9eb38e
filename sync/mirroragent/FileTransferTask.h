#pragma once
// One file of a node to send, fetch or delete on the target side. A node task runs its transfers
// one after another with its own events and cancel query. `position` stays across reruns, so an
// upload goes on where it stopped.

#include <chrono>
#include <cstdint>
#include <string>

#include "sync/mirroragent/CourseDataSession.h"
#include "sync/taskqueue/TaskWork.h"

namespace Tamrovel::Sync {

enum TransferKind : long { TransferCopy = 2, TransferDelete = 3 };

class FileTransferTask : public TaskWork {
public:
    static constexpr long PieceSize = 65536;
    // Connections a download fetches its pieces over at once.
    static constexpr int DownloadConnections = 4;

    bool Run() override;

    long direction = 0;  // 0 upload, otherwise download
    CCourseDataSession* data = nullptr;
    long kind = TransferCopy;
    std::string localPath;
    long rootPathType = RootCourseware;
    std::string name;
    bool isDirectory = false;
    std::int64_t size = 0;
    long time = 0;
    long position = 0;
    // Pause between failed pieces of an upload, and the failures at one position that end it.
    std::chrono::milliseconds retryPause{1000};
    int maxFailuresAtPosition = 100;

private:
    bool Upload();
    bool Download();
    // Fetches every piece into the file; false when cancelled. The first failure is thrown.
    bool FetchPieces(int fd);
};

}  // namespace Tamrovel::Sync
