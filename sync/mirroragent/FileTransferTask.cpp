#include "sync/mirroragent/FileTransferTask.h"

#include <filesystem>
#include <thread>
#include <vector>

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
    std::vector<std::uint8_t> buffer(PieceSize);
    try {
        for (std::int64_t offset = 0; offset < size;) {
            const long count = data->DownloadFile(rootPathType, name, buffer.data(), PieceSize, static_cast<long>(offset));
            if (count <= 0)
                throw CRunException("对不起，服务器返回的文件数据不完整，请您稍后重试！");
            file.Write(buffer.data(), count);
            offset += count;
            NotifyProgress(count, count);
            if (IsCancelled()) {
                file.Close();
                fs::remove(temporary);
                return false;
            }
        }
        if (size < 1) {
            NotifyProgress(0, 0);
            if (IsCancelled()) {
                file.Close();
                fs::remove(temporary);
                return false;
            }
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

}  // namespace Tamrovel::Sync
