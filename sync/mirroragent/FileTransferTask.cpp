#include "sync/mirroragent/FileTransferTask.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/MappedFile.h"
#include "foundation/Text.h"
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
    // The failures in a row so far: the number of the retry that follows.
    int Count() const { return m_failures; }

private:
    int m_limit;
    int m_failures = 0;
    std::int64_t m_progress = -1;
};

}  // namespace

bool FileTransferTask::Run()
{
    NotifyStart();
    if (!refusal.empty()) {
        refused = true;
        NotifyRefused(refusal);
        return false;
    }
    try {
        bool finished = true;
        if (kind == TransferCopy && !isDirectory)
            finished = direction != 0 ? Download() : Upload();
        else if (kind == TransferDelete)
            Delete();
        if (!finished) {
            NotifyCancel();
            return false;
        }
        done = true;
        if (!IsCancelled())
            NotifyComplete();
        return true;
    } catch (const CRunException& e) {
        // A server's delete names its file, shown escaped where it is no CP936 text.
        const std::string text = kind == TransferDelete && direction == 0
                                     ? "无法删除服务器上的 " +
                                           (listedName.empty() ? name : FromCp936Shown(listedName)) + "：" + e.Message()
                                     : e.Message();
        if ((refused = IsLastingFailure(e) && !IsCancelled()))
            NotifyRefused(text);
        else
            NotifyError(text);
    } catch (...) {
        NotifyError("未指定错误!");
    }
    return false;
}

void FileTransferTask::Delete()
{
    if (direction != 0) {
        if (isDirectory)
            File::DeleteFolder(localPath, true);
        else
            File::DeleteOneFile(localPath, true);
        return;
    }
    // A name that is no CP936 text goes as its bytes were listed. A cut delete is asked again as any
    // other request: a server that already removed the file takes the second one too.
    if (!listedName.empty())
        data->DeleteListed(rootPathType, listedName, isDirectory);
    else if (isDirectory)
        data->DeleteDirectory(rootPathType, name);
    else
        data->DeleteFile(rootPathType, name);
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
            if (IsLastingFailure(failure) || failures.GivesUp(position))
                throw;
            if (!PauseToRetry(failure, failures.Count()))
                return false;
        }
        if (IsCancelled())
            return false;
    }
    return true;
}

bool FileTransferTask::PauseToRetry(const CRunException& failure, int retry)
{
    const auto* http = dynamic_cast<const Net::CHttpClientException*>(&failure);
    NotifyRetrying(RetryNotice(retry, http && http->IsConnectionFailure(), failure.Message()));
    return PauseUnlessCancelled(retryPause);
}

bool FileTransferTask::Download()
{
    CheckSize(size, name);
    if (!m_download)
        BeginDownload();
    const auto pieces = static_cast<std::int64_t>(m_havePiece.size());
    CFailureCount failures(maxFailuresAtPosition);
    // The temporary takes the target's place only when every piece is in it: a pass that ends
    // with a piece missing is followed by one that asks for what is missing.
    while (HeldPieces() < pieces) {
        try {
            if (!FetchPieces(m_download->Fd()))
                return false;
            if (HeldPieces() < pieces && failures.GivesUp(HeldPieces()))
                throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
        } catch (const Net::CHttpClientException& failure) {
            if (IsCancelled())
                return false;
            // Only a connection that was cut or never made is asked again, from the pieces that
            // arrived whole; a reply the client refused would only come again.
            if (!failure.IsConnectionFailure() || failures.GivesUp(HeldPieces()))
                throw;
            if (!PauseToRetry(failure, failures.Count()))
                return false;
        }
    }
    if (size < 1)
        NotifyProgress(0, 0);
    if (IsCancelled())
        return false;
    CommitDownload();
    return true;
}

void FileTransferTask::BeginDownload()
{
    const fs::path target(localPath);
    // A folder in the file's place stays: the download cannot replace it however often it tries.
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(target, error)))
        throw File::CFileException(File::Errno(EISDIR), "无法写入文件 %s ", target.c_str());
    File::CreateFolderPath(target.parent_path());
    m_download = std::make_shared<File::CAtomicFile>(target, File::CAtomicFile::Flush::No);
    if (::ftruncate(m_download->Fd(), size) != 0)
        throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ", target.c_str());
    m_havePiece.assign(static_cast<size_t>((size + PieceSize - 1) / PieceSize), false);
}

std::int64_t FileTransferTask::HeldPieces() const
{
    return std::count(m_havePiece.begin(), m_havePiece.end(), true);
}

void FileTransferTask::CommitDownload()
{
    const timespec times[2] = {{time, 0}, {time, 0}};
    if (::futimens(m_download->Fd(), times) != 0)
        throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ",
                                   localPath.c_str());
    m_download->Commit();
    m_download.reset();
    m_havePiece.clear();
}

// One pass over the missing pieces of a download, shared by its fetchers (the task's thread and
// the helpers): hands the pieces out in order, marks those written whole, keeps the bytes written
// for the next progress report, and keeps the first failure, which stops every fetcher.
class FileTransferTask::PiecePass {
public:
    explicit PiecePass(std::vector<bool>& held) : m_held(held) {}
    // Whatever ends the pass, the helpers stop and every one handed out has ended first: they use
    // the pass and the task.
    ~PiecePass()
    {
        std::unique_lock lock(m_lock);
        m_stop = true;
        m_changed.wait(lock, [this] { return m_helpersEnded >= m_helpersHandedOut; });
    }

    // The next piece nobody holds; nothing once the pass has stopped or handed out every piece.
    std::optional<std::int64_t> Take()
    {
        std::lock_guard guard(m_lock);
        while (m_next < static_cast<std::int64_t>(m_held.size()) && m_held[static_cast<size_t>(m_next)])
            ++m_next;
        if (m_stop || m_next >= static_cast<std::int64_t>(m_held.size()))
            return std::nullopt;
        return m_next++;
    }
    void Written(std::int64_t piece, std::size_t bytes, bool whole)
    {
        std::lock_guard guard(m_lock);
        m_written += static_cast<long>(bytes);
        if (whole)
            m_held[static_cast<size_t>(piece)] = true;
    }
    // The bytes written since the last call.
    long TakeWritten()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_written, 0);
    }
    // Called inside a catch.
    void Fail()
    {
        std::lock_guard guard(m_lock);
        if (!m_failure)
            m_failure = std::current_exception();
        m_stop = true;
    }
    void Stop()
    {
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    void HelperHandedOut()
    {
        std::lock_guard guard(m_lock);
        ++m_helpersHandedOut;
    }
    void HelperEnded()
    {
        {
            std::lock_guard guard(m_lock);
            ++m_helpersEnded;
        }
        m_changed.notify_all();
    }
    // Waits for the helpers at most the slice; true once every one has ended.
    bool WaitForHelpers(std::chrono::milliseconds slice)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, slice, [this] { return m_helpersEnded >= m_helpersHandedOut; });
    }
    void RethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<bool>& m_held;
    std::int64_t m_next = 0;
    long m_written = 0;
    std::size_t m_helpersHandedOut = 0, m_helpersEnded = 0;
    bool m_stop = false;
    std::exception_ptr m_failure;
};

bool FileTransferTask::FetchPieces(int fd)
{
    // The server answers every request on a connection of its own: pieces fetched over several
    // connections at once hide that wait. Each request stays the same; only their order overlaps.
    const auto missing = static_cast<std::int64_t>(m_havePiece.size()) - HeldPieces();
    const int connections = static_cast<int>(std::min<std::int64_t>(DownloadConnections, missing));
    // Made for this file when the job keeps none and there are pieces for more than one
    // connection; it outlives the pass, whose end waits for the helpers.
    std::optional<CWorkQueue> ownHelpers;
    CWorkQueue* helpers = fetchHelpers;
    if (!helpers && connections > 1)
        helpers = &ownHelpers.emplace(static_cast<unsigned>(connections - 1));
    PiecePass pass(m_havePiece);

    // 1. The other connections, each a session of its own on a helper thread.
    try {
        for (int i = 1; i < connections; ++i) {
            helpers->Add([this, &pass, fd, session = std::shared_ptr<CCourseDataSession>(data->Twin())] {
                // A failure stays this transfer's: the job's threads go on with the next file.
                try {
                    FetchWhileAny(*session, fd, pass, {});
                } catch (...) {
                    pass.Fail();
                }
                pass.HelperEnded();
            });
            pass.HelperHandedOut();
        }
    } catch (...) {
        pass.Fail();
    }
    // 2. This thread's share, reporting after each piece.
    FetchWhileAny(*data, fd, pass, [this, &pass] { ReportArrived(pass); });
    // 3. The helpers' last pieces, reported while they end.
    while (!pass.WaitForHelpers(std::chrono::milliseconds(50)))
        ReportArrived(pass);
    ReportArrived(pass);
    // 4. The first failure of any connection.
    pass.RethrowFailure();
    return !IsCancelled();
}

void FileTransferTask::FetchWhileAny(CCourseDataSession& session, int fd, PiecePass& pass,
                                     const std::function<void()>& afterPiece)
{
    while (const auto piece = pass.Take()) {
        try {
            FetchPiece(session, fd, *piece, pass);
        } catch (...) {
            pass.Fail();
            return;
        }
        if (afterPiece)
            afterPiece();
    }
}

void FileTransferTask::FetchPiece(CCourseDataSession& session, int fd, std::int64_t piece, PiecePass& pass)
{
    std::int64_t offset = piece * PieceSize;
    const std::int64_t end = std::min<std::int64_t>(offset + PieceSize, size);
    while (offset < end) {
        // Written from the reply itself: the piece is not copied on the way.
        const std::string_view got = session.DownloadPiece(rootPathType, name, PieceSize, static_cast<long>(offset));
        if (got.empty())
            throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(got.size()), end - offset));
        if (::pwrite(fd, got.data(), count, offset) != static_cast<ssize_t>(count))
            throw File::CFileException(std::error_code(errno, std::generic_category()), "无法写入文件 %s ",
                                       localPath.c_str());
        offset += static_cast<std::int64_t>(count);
        pass.Written(piece, count, offset == end);
    }
}

void FileTransferTask::ReportArrived(PiecePass& pass)
{
    if (const long arrived = pass.TakeWritten(); arrived > 0)
        NotifyProgress(arrived, arrived);
    if (IsCancelled())
        pass.Stop();
}

}  // namespace Tamrovel::Sync
