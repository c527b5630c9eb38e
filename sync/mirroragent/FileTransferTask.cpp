#include "sync/mirroragent/FileTransferTask.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/MappedFile.h"
#include "serversession/ServerSession.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {

void CheckSize(std::int64_t size, const std::string& name)
{
    if (size < 0 || static_cast<std::uint64_t>(size) >= CCourseDataSession::MaxFileSize)
        throw CRunException("文件 " + name + " 太大（2GB 或以上），无法同步！");
}

// Failures in a row without progress: a transfer gives up at the limit, and a failure after
// progress starts the count again.
class CFailureCount {
public:
    explicit CFailureCount(int limit) : m_limit(limit) {}
    // Counts a failure at the progress reached; true when the transfer gives up.
    bool GivesUp(std::int64_t progress)
    {
        m_failures = progress == m_progress ? m_failures + 1 : 1;
        m_progress = progress;
        return m_failures >= m_limit;
    }

private:
    int m_limit;
    int m_failures = 0;
    std::int64_t m_progress = -1;
};

}  // namespace

bool FileTransferTask::Run()
{
    NotifyStart();
    try {
        bool finished = true;
        if (kind == TransferCopy && !isDirectory) {
            finished = direction != 0 ? Download() : Upload();
        } else if (kind == TransferDelete) {
            if (direction != 0) {
                if (isDirectory)
                    File::DeleteFolder(localPath, true);
                else
                    File::DeleteOneFile(localPath, true);
            } else if (isDirectory) {
                data->DeleteDirectory(rootPathType, name);
            } else {
                data->DeleteFile(rootPathType, name);
            }
        }
        if (!finished) {
            NotifyCancel();
            return false;
        }
        done = true;
        if (!IsCancelled())
            NotifyComplete();
        return true;
    } catch (const CRunException& e) {
        NotifyError(e.what());
    } catch (...) {
        NotifyError("未指定错误!");
    }
    return false;
}

void FileTransferTask::Announce()
{
    data->ApplyUploadFile(rootPathType, name, static_cast<long>(size), time);
    if (record && size > 0)
        record->SetUpload(rootPathType, name, 0, static_cast<long>(size), time);
}

bool FileTransferTask::Upload()
{
    CheckSize(size, name);
    if (!m_recordRead) {
        m_recordRead = true;
        if (position == 0 && record)
            position = record->UploadPosition(rootPathType, name, static_cast<long>(size), time);
    }
    if (size < 1) {
        Announce();
        NotifyProgress(0, 0);
        return !IsCancelled();
    }
    // However the upload ends, the position the server confirmed last is in the record.
    struct PendingPosition {
        CTransferRecord* record;
        ~PendingPosition()
        {
            if (record)
                record->WritePending();
        }
    } pendingPosition{record};
    bool announce = position == 0;
    File::CMappedFile file;
    file.Open(localPath, File::accessRead, File::shareRead, false);
    std::vector<std::uint8_t> buffer(PieceSize);
    CFailureCount failures(maxFailuresAtPosition);
    while (position < size) {
        try {
            if (announce) {
                Announce();
                announce = false;
            }
            file.Seek(position, File::seekBegin);
            const long count = static_cast<long>(
                file.Peek(buffer.data(), std::min<std::int64_t>(PieceSize, size - position)));
            // A file that shrank since it was listed would send nothing for ever.
            if (count <= 0)
                throw CRunException("文件 " + localPath + " 在同步时被改动，请您稍后重试！");
            data->UploadFile(rootPathType, name, buffer.data(), count, position, time);
            position += count;
            if (record) {
                if (position < size)
                    record->SetUpload(rootPathType, name, position, static_cast<long>(size), time);
                else
                    record->EndUpload(rootPathType, name);
            }
            NotifyProgress(count, count);
        } catch (const CRunException& failure) {
            // A server that does not take the file up where this side left it (it never got the
            // announcement, or lost it) refuses the piece: the file goes again from its start.
            if (dynamic_cast<const CServerReplyException*>(&failure) && position > 0) {
                position = 0;
                announce = true;
            }
            if (IsCancelled())
                return false;
            if (failures.GivesUp(position))
                throw;
            if (!PauseUnlessCancelled(retryPause))
                return false;
        }
        if (IsCancelled())
            return false;
    }
    return true;
}

bool FileTransferTask::Download()
{
    CheckSize(size, name);
    const fs::path target(localPath);
    const std::int64_t pieces = (size + PieceSize - 1) / PieceSize;
    if (!m_download) {
        File::CreateFolderPath(target.parent_path());
        m_download = std::make_shared<File::CAtomicFile>(target, File::CAtomicFile::Flush::No);
        if (::ftruncate(m_download->Fd(), size) != 0)
            throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ",
                                       target.c_str());
        m_havePiece.assign(static_cast<size_t>(pieces), false);
    }
    CFailureCount failures(maxFailuresAtPosition);
    for (;;) {
        try {
            if (!FetchPieces(m_download->Fd()))
                return false;
            break;
        } catch (const Net::CHttpClientException&) {
            // A connection that broke: what arrived stays, the rest is asked for again.
            if (IsCancelled())
                return false;
            if (failures.GivesUp(std::count(m_havePiece.begin(), m_havePiece.end(), true)))
                throw;
            if (!PauseUnlessCancelled(retryPause))
                return false;
        }
    }
    if (size < 1)
        NotifyProgress(0, 0);
    if (IsCancelled())
        return false;
    const timespec times[2] = {{time, 0}, {time, 0}};
    if (::futimens(m_download->Fd(), times) != 0)
        throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ", target.c_str());
    m_download->Commit();
    m_download.reset();
    m_havePiece.clear();
    return true;
}

bool FileTransferTask::FetchPieces(int fd)
{
    // The server answers every request on a connection of its own: pieces fetched over several
    // connections at once hide that wait. Each request stays the same; only their order overlaps.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::int64_t next = 0;  // the next piece to look at
        long arrived = 0;       // bytes written and not reported yet
        std::size_t helpersDone = 0;
        bool stop = false;
        std::exception_ptr failure;
    } shared;
    const auto missing = std::count(m_havePiece.begin(), m_havePiece.end(), false);
    const int connections = static_cast<int>(std::min<std::int64_t>(DownloadConnections, missing));

    // Keeps the first failure and stops every fetcher; called inside a catch.
    auto fail = [&shared] {
        std::lock_guard guard(shared.lock);
        if (!shared.failure)
            shared.failure = std::current_exception();
        shared.stop = true;
    };
    auto fetch = [&](CCourseDataSession& session, const std::function<void()>& afterPiece) {
        for (;;) {
            std::int64_t piece = 0;
            {
                std::lock_guard guard(shared.lock);
                while (shared.next < static_cast<std::int64_t>(m_havePiece.size()) &&
                       m_havePiece[static_cast<size_t>(shared.next)])
                    ++shared.next;
                if (shared.stop || shared.next >= static_cast<std::int64_t>(m_havePiece.size()))
                    return;
                piece = shared.next++;
            }
            std::int64_t offset = piece * PieceSize;
            const std::int64_t end = std::min<std::int64_t>(offset + PieceSize, size);
            try {
                while (offset < end) {
                    // Written from the reply itself: the piece is not copied on the way.
                    const std::string_view got = session.DownloadPiece(rootPathType, name, PieceSize,
                                                                       static_cast<long>(offset));
                    if (got.empty())
                        throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
                    const auto count = static_cast<std::size_t>(
                        std::min<std::int64_t>(static_cast<std::int64_t>(got.size()), end - offset));
                    if (::pwrite(fd, got.data(), count, offset) != static_cast<ssize_t>(count))
                        throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ",
                                                   localPath.c_str());
                    offset += static_cast<std::int64_t>(count);
                    std::lock_guard guard(shared.lock);
                    shared.arrived += static_cast<long>(count);
                    if (offset == end)
                        m_havePiece[static_cast<size_t>(piece)] = true;
                }
            } catch (...) {
                fail();
                return;
            }
            shared.changed.notify_all();
            afterPiece();
        }
    };
    // Reports arrived bytes and passes a cancellation on; on this task's thread only.
    auto report = [&] {
        long arrived = 0;
        {
            std::lock_guard guard(shared.lock);
            arrived = shared.arrived;
            shared.arrived = 0;
        }
        if (arrived > 0)
            NotifyProgress(arrived, arrived);
        if (IsCancelled()) {
            std::lock_guard guard(shared.lock);
            shared.stop = true;
        }
    };

    // Made for this file when the job keeps none and there are pieces for more than one
    // connection (an empty file has none); outlives the wait below.
    std::optional<CWorkQueue> ownHelpers;
    CWorkQueue* helperQueue = fetchHelpers;
    if (!helperQueue && connections > 1)
        helperQueue = &ownHelpers.emplace(static_cast<unsigned>(connections - 1));
    // Whatever leaves this function, a report that threw included, the helpers stop and every
    // one handed out has ended first: they use this frame.
    struct CWaitForHelpers {
        Shared& shared;
        std::size_t handedOut = 0;
        ~CWaitForHelpers()
        {
            std::unique_lock lock(shared.lock);
            shared.stop = true;
            shared.changed.wait(lock, [this] { return shared.helpersDone >= handedOut; });
        }
    } helpers{shared};
    try {
        for (int i = 1; i < connections; ++i) {
            helperQueue->Add([&shared, &fetch, &fail, session = std::shared_ptr<CCourseDataSession>(data->Twin())] {
                // A failure stays this transfer's: the job's threads go on with the next file.
                try {
                    fetch(*session, [] {});
                } catch (...) {
                    fail();
                }
                std::lock_guard guard(shared.lock);
                ++shared.helpersDone;
                shared.changed.notify_all();
            });
            ++helpers.handedOut;
        }
    } catch (...) {
        fail();
    }
    fetch(*data, report);
    {
        std::unique_lock lock(shared.lock);
        while (shared.helpersDone < helpers.handedOut) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            report();
            lock.lock();
        }
    }
    report();
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return !IsCancelled();
}

}  // namespace Tamrovel::Sync
