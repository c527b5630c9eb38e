#pragma once
// Files that arrive in pieces (BookData and CourseMgr UploadFile): an announced upload's bytes go
// to a temporary of ours beside the target (foundation's naming, so no listing shows it and a
// killed server's is cleared at the next start), which replaces the target, with the announced
// time, when its last byte has arrived. Until then the target stays as it was. An entry stays a
// while after that, so a piece whose reply was lost may come again.

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Tamrovel::CourseServer {

class PendingUploads {
public:
    // An upload that received nothing for the lifetime is dropped with its temporary.
    explicit PendingUploads(std::chrono::minutes lifetime) : m_lifetime(lifetime) {}

    // Starts the upload of target (again, when one was under way); an empty file replaces the
    // target at once. Throws CFileException when the temporary cannot be made or committed.
    void Announce(const std::filesystem::path& target, long size, long time);
    // Pieces arrive in order; one sent again is written again in place, and one of an upload
    // already whole is taken without a change. A piece of an upload not under way (never
    // announced, dropped, or the server restarted), one that leaves a gap or passes the announced
    // size, and one the temporary cannot take throw ReplyFailure 64 with a text that asks for the
    // file again; CFileException when the whole file cannot replace its target.
    void Write(const std::filesystem::path& target, long position, std::string_view bytes);

private:
    struct Upload;

    std::chrono::minutes m_lifetime;
    std::mutex m_mutex;
    // Keyed by the target's path.
    std::map<std::string, std::shared_ptr<Upload>> m_uploads;
};

}  // namespace Tamrovel::CourseServer
