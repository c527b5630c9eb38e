/*
 * Keeps each announced upload in a map keyed by its target path. Announce makes the temporary and
 * registers it, replacing any entry for that target. Write places pieces until the announced size
 * is reached, and then Finish sets the time and commits. The map mutex is held only while an entry
 * is looked up; the writing happens under the upload's own lock, and the shared pointer keeps an
 * upload alive if Announce replaces or drops it meanwhile. Entries past the lifetime are dropped
 * only when an upload is announced.
 */
#include "PendingUploads.h"

#include "PageReply.h"

#include "foundation/AtomicFile.h"

#include <algorithm>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Tamrovel::CourseServer {

namespace {

constexpr int kFileError = 64;

}  // namespace

struct PendingUploads::Upload {
    std::mutex lock;
    std::unique_ptr<File::CAtomicFile> file;  // none once whole
    long size = 0;
    long time = 0;
    // The end of the bytes received without a gap; a piece may start anywhere from zero up to it.
    long arrived = 0;
    std::chrono::steady_clock::time_point lastUse;

    // The time is set on the whole file only, just before it takes the target's name.
    void Finish()
    {
        SetFileTime(file->Fd(), time);
        file->Commit();
        file.reset();
    }
};

void PendingUploads::Announce(const fs::path& target, long size, long time)
{
    auto upload = std::make_shared<Upload>();
    // A copy of the server's own: what is lost in a system crash is sent again.
    upload->file = std::make_unique<File::CAtomicFile>(target, File::CAtomicFile::Flush::No);
    upload->size = size;
    upload->time = time;
    upload->lastUse = std::chrono::steady_clock::now();
    // An empty upload is finished before it is registered, so if Commit throws no entry is made.
    if (size == 0)
        upload->Finish();
    std::lock_guard guard(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(m_uploads, [&](const auto& entry) { return now - entry.second->lastUse > m_lifetime; });
    m_uploads[target.string()] = upload;
}

void PendingUploads::Write(const fs::path& target, long position, std::string_view bytes)
{
    std::shared_ptr<Upload> upload;
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_uploads.find(target.string());
        if (found == m_uploads.end())
            throw ReplyFailure{kFileError, "对不起，服务器上没有这个文件正在进行的上传，请您重新上传这个文件！"};
        upload = found->second;
    }
    std::lock_guard guard(upload->lock);
    const long end = position + static_cast<long>(bytes.size());
    // E.g. size 100 with 60 arrived: a 30-byte piece at 40 is written and arrived becomes 70; a
    // 40-byte piece at 70 would end at 110 and is refused.
    if (position < 0 || position > upload->arrived || end > upload->size)
        throw ReplyFailure{kFileError, "对不起，上传的文件数据与申请的不符，请您重新上传这个文件！"};
    upload->lastUse = std::chrono::steady_clock::now();
    // An upload already whole takes a repeated piece without writing it.
    if (!upload->file)
        return;
    if (::pwrite(upload->file->Fd(), bytes.data(), bytes.size(), position) != static_cast<ssize_t>(bytes.size()))
        throw ReplyFailure{kFileError, "对不起，服务器无法写入上传的文件！"};
    upload->arrived = std::max(upload->arrived, end);
    if (upload->arrived == upload->size)
        upload->Finish();
}

}  // namespace Tamrovel::CourseServer
