// ctest-labels: sync courseserver
// The course server takes a site file in pieces and replaces its copy only when the last piece
// has arrived: an upload stopped anywhere (the mirror killed, cancelled or cut off) leaves the
// old file with its old time, and a later run goes on from where the pieces stopped.
#include "sync/coursemirror/CourseMgrSession.h"

#include "support/SiteServer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr long kOldTime = 1000000;
constexpr long kNewTime = 2000000;

long ModificationTime(const fs::path& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_mtime) : -1;
}

class SiteUploadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session = server.OpenSession();
        Send(*session, oldBytes, kOldTime, 0, oldBytes.size());
    }

    // The pieces of bytes from begin up to end, in pieces of 1,000 bytes; announced first when
    // begin is 0.
    static void Send(CCourseMgrSession& through, const std::string& bytes, long time, size_t begin, size_t end)
    {
        if (begin == 0)
            through.ApplyUploadFile("\\页\\a.htm", static_cast<long>(bytes.size()), time);
        for (size_t at = begin; at < end; at += 1000) {
            const size_t count = std::min<size_t>(1000, end - at);
            through.UploadFile(bytes.data() + at, static_cast<long>(count), "\\页\\a.htm", static_cast<long>(at), time);
        }
    }

    // The server's copy is the old file, as it was, and the listing shows it alone.
    void ExpectOld() const
    {
        const fs::path file = server.Site() / "页" / "a.htm";
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldBytes);
        EXPECT_EQ(ModificationTime(file), kOldTime);
        std::vector<MirrorFileEntry> listing;
        session->GetDirectoryInfo(listing, "\\页");
        ASSERT_EQ(listing.size(), 1u);
        EXPECT_EQ(listing[0].Name, "a.htm");
        EXPECT_EQ(listing[0].Size, static_cast<double>(oldBytes.size()));
        EXPECT_EQ(listing[0].LastWriteTime, kOldTime);
    }

    void ExpectNew() const
    {
        const fs::path file = server.Site() / "页" / "a.htm";
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newBytes);
        EXPECT_EQ(ModificationTime(file), kNewTime);
        EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1)
            << "a temporary stays beside the file";
    }

    CSiteServer server;
    std::unique_ptr<CCourseMgrSession> session;
    const std::string oldBytes = std::string(2500, 'o');
    const std::string newBytes = std::string(4500, 'n');
};

TEST_F(SiteUploadTest, AFileIsReplacedOnlyWhenItsLastPieceArrives)
{
    // Stopped after the announcement, after the first piece, and one piece before the end.
    for (const size_t stop : {size_t{0}, size_t{1000}, size_t{4000}}) {
        SCOPED_TRACE("stopped at " + std::to_string(stop));
        Send(*session, newBytes, kNewTime, 0, stop);
        ExpectOld();
    }
    Send(*session, newBytes, kNewTime, 0, newBytes.size());
    ExpectNew();
}

TEST_F(SiteUploadTest, ALaterRunGoesOnFromTheSavedPosition)
{
    Send(*session, newBytes, kNewTime, 0, 2000);
    ExpectOld();
    // The next run has a session of its own and does not announce the file again; a piece sent
    // again (its reply was lost) is written again.
    auto next = server.OpenSession();
    Send(*next, newBytes, kNewTime, 1000, 3000);
    ExpectOld();
    Send(*next, newBytes, kNewTime, 3000, newBytes.size());
    ExpectNew();
    // A piece of the whole file again changes nothing.
    EXPECT_NO_THROW(next->UploadFile(newBytes.data(), 1000, "\\页\\a.htm", 3500, kNewTime));
    ExpectNew();
}

TEST_F(SiteUploadTest, PiecesTheServerCannotPlaceAreRefusedAndLeaveTheOldFile)
{
    // Never announced: the file must be sent again from its start.
    EXPECT_THROW(session->UploadFile(newBytes.data(), 1000, "\\页\\b.htm", 1000, kNewTime), std::exception);
    EXPECT_FALSE(fs::exists(server.Site() / "页" / "b.htm"));
    // A gap, and bytes past the announced size.
    session->ApplyUploadFile("\\页\\a.htm", static_cast<long>(newBytes.size()), kNewTime);
    EXPECT_THROW(session->UploadFile(newBytes.data(), 1000, "\\页\\a.htm", 1000, kNewTime), std::exception);
    EXPECT_THROW(session->UploadFile(newBytes.data(), 1000, "\\页\\a.htm", 4000, kNewTime), std::exception);
    ExpectOld();
}

TEST_F(SiteUploadTest, AnEmptyFileIsWholeAtItsAnnouncement)
{
    session->ApplyUploadFile("\\页\\a.htm", 0, kNewTime);
    EXPECT_EQ(fs::file_size(server.Site() / "页" / "a.htm"), 0u);
    EXPECT_EQ(ModificationTime(server.Site() / "页" / "a.htm"), kNewTime);
}

}  // namespace
