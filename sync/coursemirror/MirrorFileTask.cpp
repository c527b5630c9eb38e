#include "sync/coursemirror/MirrorFileTask.h"

#include "foundation/Exception.h"
#include "foundation/MappedFile.h"
#include "foundation/StringUtil.h"

#include <vector>

using namespace Tamrovel;

std::string MirrorFileTask::GetResumeLine() const
{
    return FormatText("%s,%ld,%ld,%ld", remotePath.c_str(), position, size, lastWriteTime);
}

bool MirrorFileTask::MatchesResumeLine(const std::string& line) const
{
    const size_t comma = line.find(',');
    const std::string path = comma == std::string::npos ? std::string() : line.substr(0, comma);
    return !path.empty() && EqualsNoCase(path, remotePath);
}

void MirrorFileTask::ApplyResumeLine(const std::string& line)
{
    const size_t comma = line.find(',');
    if (comma == std::string::npos)
        return;
    std::string numbers = line.substr(comma + 1);
    // The CR of the line end may still be there.
    while (!numbers.empty() && (numbers.back() == '\r' || numbers.back() == ' '))
        numbers.pop_back();
    const std::vector<std::string> fields = SplitString(numbers, ',');
    long saved = 0, savedSize = 0, savedTime = 0;
    // A file that changed since the cut, or a line without size and time, starts again from 0.
    if (fields.size() < 3 || !ParseLong(fields[0], saved) || !ParseLong(fields[1], savedSize) ||
        !ParseLong(fields[2], savedTime))
        return;
    if (savedSize == size && savedTime == lastWriteTime && saved > 0 && saved < size)
        position = saved;
}

bool MirrorFileTask::Run()
{
    NotifyStart();
    // A cancelled task's request under way ends at once, not at the link's time limit.
    session.SetCancelCheck([this] { return IsCancelled(); });
    if (!refusal.empty()) {
        NotifyRefused(refusal);
        return false;
    }
    try {
        if (kind == KindTransfer) {
            if (!isDirectory && !Upload()) {
                NotifyCancel();
                return false;
            }
        } else if (kind == KindDelete) {
            Delete();
        }
    } catch (const CException& failure) {
        // A server's delete names its file (remotePath shows stray bytes as \xHH).
        const std::string text = kind == KindDelete ? "无法删除服务器上的 " + remotePath + "：" + failure.Message()
                                                    : failure.Message();
        if (IsLastingFailure(failure) && !IsCancelled())
            NotifyRefused(text);
        else
            NotifyError(text);
        return false;
    } catch (const std::exception&) {
        NotifyError("");
        return false;
    }
    NotifyComplete();
    return true;
}

void MirrorFileTask::Delete()
{
    // A name that is no CP936 text goes as its bytes were listed. A cut delete is asked again as any
    // other request: a server that already removed the file takes the second one too.
    if (!listedRemotePath.empty())
        session.DeleteListed(listedRemotePath, isDirectory != 0);
    else if (isDirectory)
        session.DeleteDirectory(remotePath);
    else
        session.DeleteFile(remotePath);
}

bool MirrorFileTask::Upload()
{
    if (position == 0)
        session.ApplyUploadFile(remotePath, size, lastWriteTime);
    if (size <= 0) {
        NotifyProgress(100, 0);
        return !IsCancelled();
    }
    File::CMappedFile file;
    file.Open(localPath, File::accessRead, File::shareRead, false);
    file.Seek(position, File::seekBegin);
    std::vector<char> piece(PieceSize);
    // A server that no longer holds the pieces of an earlier run (restarted, or the upload given
    // up) refuses the first piece of a resume: the file then goes again from its start.
    bool resuming = position > 0;
    long lastFailedPosition = -1;
    int failures = 0;
    while (position < size) {
        const int64_t count = file.Peek(piece.data(), std::min<long>(PieceSize, size - position));
        if (count <= 0)
            throw CRunException("文件 " + localPath + " 在同步中变小了，请您稍后再同步！");
        try {
            session.UploadFile(piece.data(), static_cast<long>(count), remotePath, position, lastWriteTime);
            resuming = false;
            file.Seek(count, File::seekCurrent);
            position += static_cast<long>(count);
            NotifyProgress(static_cast<long>(static_cast<double>(position) / size * 100), static_cast<long>(count));
        } catch (const std::exception& failure) {
            if (IsLastingFailure(failure))
                throw;
            if (resuming) {
                resuming = false;
                position = 0;
                file.Seek(0, File::seekBegin);
                session.ApplyUploadFile(remotePath, size, lastWriteTime);
                continue;
            }
            if (position == lastFailedPosition) {
                if (++failures >= MaxPieceFailures)
                    throw;
            } else {
                lastFailedPosition = position;
                failures = 1;
            }
            if (!PauseUnlessCancelled(retryPause))
                return false;
        }
        if (IsCancelled())
            return false;
    }
    return true;
}
