// A composed site replaces the earlier one in one exchange: its folder's name never stands
// empty while the new site takes its place. A thread watches the name while the commit runs, and
// the test program's own rename and renameat2 (passed on to the C library's) note every rename
// that takes the earlier site away or puts a folder where none stood.
#include "sitecomposer/ComposingFolder.h"

#include "foundation/Exception.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;
fs::path g_target;  // renames are checked while set
std::vector<std::string> g_faults;

void CheckRename(const char* from, const char* to, unsigned flags)
{
    std::lock_guard guard(g_lock);
    if (g_target.empty())
        return;
    if (fs::path(from).lexically_normal() == g_target && !(flags & RENAME_EXCHANGE))
        g_faults.push_back(std::string("the site was renamed away to ") + to);
    struct stat info {};
    if (fs::path(to).lexically_normal() == g_target && ::lstat(to, &info) != 0)
        g_faults.push_back(std::string(from) + " was renamed where the site no longer stood");
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    using RenameFunction = int (*)(const char*, const char*);
    CheckRename(from, to, 0);
    return reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "rename"))(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    using RenameFunction = int (*)(int, const char*, int, const char*, unsigned);
    if (fromFolder == AT_FDCWD && toFolder == AT_FDCWD)
        CheckRename(from, to, flags);
    return reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "renameat2"))(fromFolder, from, toFolder, to, flags);
}

namespace {

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SiteExchange, TheEarlierSiteIsExchangedNeverTakenAway)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "site";
    WriteFile(target / "index.htm", "run 0");
    for (int i = 0; i < 40; ++i)
        WriteFile(target / "Content" / ("N" + std::to_string(i)) / "Content.htm", "earlier");
    {
        std::lock_guard guard(g_lock);
        g_target = fs::absolute(target).lexically_normal();
        g_faults.clear();
    }
    std::atomic<bool> running{true};
    std::atomic<int> missing{0};
    std::thread watcher([&] {
        while (running) {
            struct stat info {};
            if (::lstat(target.c_str(), &info) != 0)
                ++missing;
        }
    });
    for (int run = 1; run <= 30; ++run) {
        CComposingFolder composing;
        composing.Prepare(target);
        WriteFile(composing.Folder() / "index.htm", "run " + std::to_string(run));
        WriteFile(composing.Folder() / "Content" / "N1" / "Content.htm", "new");
        composing.Commit(CComposingFolder::Keep::TopLevel);
    }
    running = false;
    watcher.join();
    std::vector<std::string> faults;
    {
        std::lock_guard guard(g_lock);
        g_target.clear();
        faults = g_faults;
    }
    EXPECT_EQ(missing, 0) << "the site's name stood empty while it was replaced";
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front());
    std::ifstream index(target / "index.htm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(index), {}), "run 30");
    EXPECT_FALSE(fs::exists(CComposingFolder::FolderFor(target)));
}

// The earlier site's removal, which takes long for a large one, comes after the new site is in
// place (the commit stands) and tells how far it is, up to the whole; nothing of it stays.
TEST(SiteExchange, TheReplacedSiteIsRemovedWithItsProgressOnceTheNewOneIsInPlace)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "site";
    for (int i = 0; i < 300; ++i)
        WriteFile(target / "Content" / ("N" + std::to_string(i)) / "Content.htm", "earlier");
    CComposingFolder composing;
    composing.Prepare(target);
    WriteFile(composing.Folder() / "Content" / "ViewContent1.htm", "new");
    struct CReports : Tamrovel::IProgress {
        const CComposingFolder* composing = nullptr;
        fs::path target;
        std::vector<int> positions;
        bool beforeInPlace = false;
        void OnStatus(const std::string& text, int position) override
        {
            EXPECT_EQ(text, "");
            beforeInPlace |= !composing->IsCommitted() || !fs::exists(target / "Content" / "ViewContent1.htm");
            positions.push_back(position);
        }
    } reports;
    reports.composing = &composing;
    reports.target = target;
    composing.Commit(CComposingFolder::Keep::OthersFiles, &reports);

    EXPECT_FALSE(reports.beforeInPlace);
    ASSERT_GE(reports.positions.size(), 10u) << "the bar would stand still";
    EXPECT_TRUE(std::is_sorted(reports.positions.begin(), reports.positions.end()));
    EXPECT_EQ(reports.positions.back(), 100);
    EXPECT_TRUE(fs::exists(target / "Content" / "ViewContent1.htm"));
    EXPECT_FALSE(fs::exists(target / "Content" / "N0"));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

// An earlier site whose Content is a link: the commit is refused, naming the link once as a link,
// and nothing reaches the folder it points to; the earlier site stays as it was.
TEST(SiteExchange, AContentFolderThatIsALinkIsRefusedNamingItOnce)
{
    const Tamrovel::Testing::CTempFolder temp;
    const fs::path target = temp.Path() / "site";
    WriteFile(target / "index.htm", "earlier");
    WriteFile(temp.Path() / "elsewhere" / "own.txt", "own");
    fs::create_directory_symlink(temp.Path() / "elsewhere", target / "Content");
    CComposingFolder composing;
    composing.Prepare(target);
    WriteFile(composing.Folder() / "Content" / "ViewContent3.htm", "new");
    std::string refusal;
    try {
        composing.Commit(CComposingFolder::Keep::OthersFiles);
    } catch (const Tamrovel::CRunException& e) {
        refusal = e.Message();
    }
    const std::string link = (target / "Content").string();
    EXPECT_EQ(refusal, "目标文件夹中的 " + link +
                           " 是一个链接，合成的结果不会放进链接所指的地方，请您删除这个链接或另选目标文件夹！");
    EXPECT_EQ(refusal.find(link), refusal.rfind(link)) << refusal;
    EXPECT_TRUE(fs::is_symlink(target / "Content"));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path() / "elsewhere"), fs::directory_iterator()), 1);
    std::ifstream index(target / "index.htm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(index), {}), "earlier");
}

}  // namespace
