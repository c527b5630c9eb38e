#pragma once
// One file of a node to send, fetch or delete on the target side. A node task runs its transfers
// one after another with its own events and cancel query.
//
// Every transfer resumes. An upload goes on from the last piece the server confirmed: `position`
// stays across reruns, and the package's transfer record keeps it across runs (a record that no
// longer matches the file's size and time, or a server that refuses to go on, starts the file
// again). A download fetches its pieces into a temporary file of ours beside the target, which
// replaces the target only when every piece is in it; the pieces already written stay across
// reruns. A connection that was cut or could not be made is asked again for the missing pieces;
// any other failure (a reply the client or the page refused) ends the transfer at once. While a
// transfer waits to try again, its events say so (OnRetrying).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AtomicFile.h"
#include "foundation/WorkQueue.h"
#include "sync/mirroragent/CourseDataSession.h"
#include "sync/mirroragent/TransferRecord.h"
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
    // A delete of a server's name that is no CP936 text: the name's bytes as the server listed
    // them (FileListEntry::listedName). Empty otherwise.
    std::string listedName;
    // When not empty the transfer cannot be done and fails for good with this text, before
    // anything is sent (a name one side cannot hold).
    std::string refusal;
    bool isDirectory = false;
    std::int64_t size = 0;
    long time = 0;
    long position = 0;
    // The package's record of uploads under way; none for the template folder's files.
    CTransferRecord* record = nullptr;
    // The threads that fetch a download's pieces beside the task's own, kept by the job from file
    // to file (each keeps its connection handle); none: made for this file.
    CWorkQueue* fetchHelpers = nullptr;
    // The transfer completed, or failed for good; a rerun of its node leaves it alone.
    bool done = false;
    bool refused = false;
    // Pause between failed pieces, and the failures in a row without progress that end the transfer.
    std::chrono::milliseconds retryPause{1000};
    int maxFailuresAtPosition = 100;

private:
    class PiecePass;

    bool Upload();
    // Removes the file or folder on the target side.
    void Delete();
    // ApplyUploadFile, and the record of an upload from its start.
    void Announce();
    // Tells why the transfer waits and waits the pause; false when cancelled meanwhile.
    bool PauseToRetry(const CRunException& failure, int retry);

    bool Download();
    // The temporary beside the target, as long as the file, and no piece held yet.
    void BeginDownload();
    std::int64_t HeldPieces() const;
    // Fetches the pieces not yet written into the file over several connections; false when
    // cancelled. The first failure is thrown once every fetcher has ended.
    bool FetchPieces(int fd);
    // Fetches the pass's pieces one after another until it has none left or stops; a failure
    // stops the pass. afterPiece runs after each whole piece.
    void FetchWhileAny(CCourseDataSession& session, int fd, PiecePass& pass, const std::function<void()>& afterPiece);
    // One piece from the server into its place in the file.
    void FetchPiece(CCourseDataSession& session, int fd, std::int64_t piece, PiecePass& pass);
    // On this task's thread: reports the bytes written since the last report and stops the pass
    // when the task is cancelled.
    void ReportArrived(PiecePass& pass);
    // Gives the file its time and puts it in the target's place.
    void CommitDownload();

    bool m_recordRead = false;
    // A download's temporary file and the pieces written to it, kept until it replaces the target.
    std::shared_ptr<File::CAtomicFile> m_download;
    std::vector<bool> m_havePiece;
};

}  // namespace Tamrovel::Sync
