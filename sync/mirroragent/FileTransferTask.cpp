#include "sync/mirroragent/FileTransferTask.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/MappedFile.h"

namespace Tamrovel::Sync {

namespace fs = std::filesystem;

namespace {

void CheckSize(std::int64_t size, const std::string& name)
{
    if (size < 0 || static_cast<std::uint64_t>(size) >= CCourseDataSession::MaxFileSize)
        throw CRunException("文件 " + name + " 太大（2GB 或以上），无法同步！");
}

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

bool FileTransferTask::Upload()
{
    CheckSize(size, name);
    if (position == 0)
        data->ApplyUploadFile(rootPathType, name, static_cast<long>(size), time);
    if (size < 1) {
        NotifyProgress(0, 0);
        return !IsCancelled();
    }
    File::CMappedFile file;
    file.Open(localPath, File::accessRead, File::shareRead, false);
    std::vector<std::uint8_t> buffer(PieceSize);
    long failedAt = -1;
    int failures = 0;
    while (position < size) {
        try {
            file.Seek(position, File::seekBegin);
            const long count = static_cast<long>(file.Peek(buffer.data(), std::min<std::int64_t>(PieceSize, size - position)));
            // A file that shrank since it was listed would send nothing for ever.
            if (count <= 0)
                throw CRunException("文件 " + localPath + " 在同步时被改动，请您稍后重试！");
            data->UploadFile(rootPathType, name, buffer.data(), count, position, time);
            position += count;
            NotifyProgress(count, count);
        } catch (const CRunException&) {
            failures = failedAt == position ? failures + 1 : 1;
            failedAt = position;
            if (failures >= maxFailuresAtPosition)
                throw;
            std::this_thread::sleep_for(retryPause);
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
    File::CreateFolderPath(target.parent_path());
    // Fetched beside the target and renamed at the end, so a failure leaves the old file as it was.
    const fs::path temporary = target.parent_path() / (target.filename().string() + ".sync~");
    File::CMappedFile file;
    file.Open(temporary, File::accessRead | File::accessWrite, File::shareNone, true);
    file.SetLength(0);
    try {
        bool fetched = size < 1 || FetchPieces(file.Fd());
        if (fetched && size < 1) {
            NotifyProgress(0, 0);
            fetched = !IsCancelled();
        }
        if (!fetched) {
            file.Close();
            fs::remove(temporary);
            return false;
        }
        file.SetLastWriteTime(time);
        file.Close();
    } catch (...) {
        file.Close();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error)
        throw File::CFileException(error, "无法写入文件 %s ", target.c_str());
    return true;
}

bool FileTransferTask::FetchPieces(int fd)
{
    // The server answers every request on a connection of its own: pieces fetched over several
    // connections at once hide that wait. Each request stays the same; only their order overlaps.
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::int64_t next = 0;
        long arrived = 0;  // bytes written and not reported yet
        std::size_t helpersDone = 0;
        bool stop = false;
        std::exception_ptr failure;
    } shared;
    const std::int64_t pieces = (size + PieceSize - 1) / PieceSize;
    const int connections = static_cast<int>(std::min<std::int64_t>(DownloadConnections, pieces));

    // Keeps the first failure and stops every fetcher; called inside a catch.
    auto fail = [&shared] {
        std::lock_guard guard(shared.lock);
        if (!shared.failure)
            shared.failure = std::current_exception();
        shared.stop = true;
    };
    auto fetch = [&](CCourseDataSession& session, const std::function<void()>& afterPiece) {
        for (;;) {
            std::int64_t offset = 0;
            {
                std::lock_guard guard(shared.lock);
                if (shared.stop || shared.next >= size)
                    return;
                offset = shared.next;
                shared.next += PieceSize;
            }
            const std::int64_t end = std::min<std::int64_t>(offset + PieceSize, size);
            try {
                while (offset < end) {
                    // Written from the reply itself: the piece is not copied on the way.
                    const std::string_view got = session.DownloadPiece(rootPathType, name, PieceSize, static_cast<long>(offset));
                    if (got.empty())
                        throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
                    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(got.size()), end - offset));
                    if (::pwrite(fd, got.data(), count, offset) != static_cast<ssize_t>(count))
                        throw File::CFileException(std::error_code(errno, std::generic_category()),
                                                   "无法写入文件 %s ", localPath.c_str());
                    offset += static_cast<std::int64_t>(count);
                    std::lock_guard guard(shared.lock);
                    shared.arrived += static_cast<long>(count);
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

    std::vector<std::thread> helpers;
    // Whatever leaves this function, a report that threw included, the helpers stop and are
    // joined first: they use this frame.
    struct CJoinHelpers {
        Shared& shared;
        std::vector<std::thread>& helpers;
        ~CJoinHelpers()
        {
            {
                std::lock_guard guard(shared.lock);
                shared.stop = true;
            }
            for (auto& helper : helpers)
                if (helper.joinable())
                    helper.join();
        }
    } joinHelpers{shared, helpers};
    try {
        for (int i = 1; i < connections; ++i)
            helpers.emplace_back([&shared, &fetch, session = std::shared_ptr<CCourseDataSession>(data->Twin())] {
                fetch(*session, [] {});
                std::lock_guard guard(shared.lock);
                ++shared.helpersDone;
                shared.changed.notify_all();
            });
    } catch (...) {
        fail();
    }
    fetch(*data, report);
    {
        std::unique_lock lock(shared.lock);
        while (shared.helpersDone < helpers.size()) {
            shared.changed.wait_for(lock, std::chrono::milliseconds(50));
            lock.unlock();
            report();
            lock.lock();
        }
    }
    for (auto& helper : helpers)
        helper.join();
    report();
    if (shared.failure)
        std::rethrow_exception(shared.failure);
    return !IsCancelled();
}

}  // namespace Tamrovel::Sync
