// ctest-labels: courseserver
// The rules that save an editor page with its resources, on content texts and the addresses a
// document would list for them, without a display.

#include "coursestudio/ResourceGathering.h"

#include "foundation/UrlEncoding.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/RecordingProgress.h"
#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Tamrovel::Testing::CourseServer;
using Tamrovel::Testing::CTempFolder;

namespace {

// Builds a file address by plain joining, with no escaping. The names below that hold blanks or
// Chinese go through PathToFileUrl instead.
std::string Url(const fs::path& path)
{
    return "file://" + path.string();
}

// Each test gets a temporary course holding the page N3/Content.htm and a second section N7 under
// NodeResource. Every gathering is made for N3's page, so its res folder is N3/res.
class ResourceGatheringTest : public ::testing::Test {
protected:
    fs::path NodeResource() const { return m_folder / "Data/Courseware/NodeResource"; }
    fs::path Page() const { return NodeResource() / "N3/Content.htm"; }
    // Builds a new gathering for the N3 page on each call, so no state is carried over from one
    // call to the next.
    CResourceGathering Gathering() const { return CResourceGathering(Page(), NodeResource()); }
    fs::path Res(const std::string& name) const { return NodeResource() / "N3/res" / name; }

    // Write takes a path relative to the temporary folder, which is why the absolute paths are
    // made relative first.
    void SetUp() override
    {
        m_folder.Write(Page().lexically_relative(m_folder.Path()), "<p>old</p>");
        m_folder.Write(NodeResource().lexically_relative(m_folder.Path()) / "N7/Content.htm", "<p>seven</p>");
    }

    CTempFolder m_folder;
};

// The cases show the rules. A trailing separator on the folder is optional, and a match must end
// at a separator, so "resx" is not under "res". Case counts, the folder is not under itself, and
// an empty folder holds nothing.
TEST(PathUnderFolderTest, FolderAndSeparatorRules)
{
    struct Case {
        const char* folder;
        const char* path;
        bool under;
    } cases[] = {
        {"/c/N3/res/", "/c/N3/res/a.gif", true},
        {"/c/N3/res", "/c/N3/res/a.gif", true},
        {"/c/N3/res", "/c/N3/resx/a.gif", false},
        {"/c/N3/res/", "/c/N3/Res/a.gif", false},  // the disk tells the cases apart
        {"/c/N3/res/", "/c/N3/res", false},
        {"/c/N3/res", "/c/N3/res", false},
        {"", "/c/a.gif", false},
        {"/c/模板/", "/c/模板/页.htm", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPathUnderFolder(c.folder, c.path, '/'), c.under) << c.folder << " " << c.path;
}

// Only a regular file named by an absolute path is accepted, and none of its folders may start
// with a dot. A link into a hidden folder, a folder, a missing file, and a proc or device file are
// all refused.
TEST_F(ResourceGatheringTest, OnlyPlainVisibleFilesAreGathered)
{
    const fs::path plain = m_folder.Write("pics/a.gif", "GIF");
    const fs::path hidden = m_folder.Write(".secret/key.gif", "KEY");
    const fs::path dotFile = m_folder.Write("pics/.key.gif", "KEY");
    fs::create_symlink(hidden, m_folder / "pics/link.gif");
    EXPECT_TRUE(IsGatherableFile(plain));
    EXPECT_FALSE(IsGatherableFile(hidden));
    EXPECT_FALSE(IsGatherableFile(dotFile));
    EXPECT_FALSE(IsGatherableFile(m_folder / "pics/link.gif"));  // points into a hidden folder
    EXPECT_FALSE(IsGatherableFile(m_folder / "pics"));
    EXPECT_FALSE(IsGatherableFile(m_folder / "pics/missing.gif"));
    EXPECT_FALSE(IsGatherableFile("/proc/self/status"));
    EXPECT_FALSE(IsGatherableFile("/dev/null"));
    EXPECT_FALSE(IsGatherableFile("pics/a.gif"));  // relative: names nothing sure

    // ResolveResource applies the same rule, so a file address to a hidden or proc file gives no
    // record.
    ResourceCopy record;
    EXPECT_FALSE(Gathering().ResolveResource(Url(hidden), record));
    EXPECT_FALSE(Gathering().ResolveResource("file:///proc/self/environ", record));
}

// A file outside res is to be copied in under a new name; for "pic%20a.GIF" the source is decoded
// to "pic a.GIF" and the new name keeps ".GIF". A file already inside res, in a subfolder too, is
// only re-addressed as "res/...". A plain http address in any case is a remote copy.
TEST_F(ResourceGatheringTest, ResolvesEachKindOfAddress)
{
    const fs::path outside = m_folder.Write("pics/pic a.GIF", "GIF");
    m_folder.Write(Res("In.gif").lexically_relative(m_folder.Path()), "GIF");
    m_folder.Write(Res("Sub/Deep.PNG").lexically_relative(m_folder.Path()), "PNG");
    const CResourceGathering gathering = Gathering();
    // The res folder ends with a separator, so a target is simply the folder followed by the name.
    EXPECT_EQ(gathering.GetResFolder(), (NodeResource() / "N3/res/").string());

    ResourceCopy local;
    ASSERT_TRUE(gathering.ResolveResource("file://" + m_folder.Path().string() + "/pics/pic%20a.GIF", local));
    EXPECT_TRUE(local.bCopy);
    EXPECT_FALSE(local.bRemote);
    EXPECT_EQ(local.strSource, outside.string());
    EXPECT_EQ(local.strTarget, gathering.GetResFolder() + local.strName);
    EXPECT_EQ(local.strNewAddress, "res/" + local.strName);
    EXPECT_EQ(fs::path(local.strName).extension(), ".GIF");

    ResourceCopy inside;
    ASSERT_TRUE(gathering.ResolveResource(Url(Res("In.gif")), inside));
    EXPECT_FALSE(inside.bCopy);
    EXPECT_EQ(inside.strNewAddress, "res/In.gif");
    ResourceCopy deep;
    ASSERT_TRUE(gathering.ResolveResource(Url(Res("Sub/Deep.PNG")), deep));
    EXPECT_FALSE(deep.bCopy);
    EXPECT_EQ(deep.strNewAddress, "res/Sub/Deep.PNG");

    ResourceCopy remote;
    // The remote source keeps its query, but the new name takes its extension from the path before
    // the "?", here ".png".
    ASSERT_TRUE(gathering.ResolveResource("HTTP://host/img/logo.png?size=2", remote));
    EXPECT_TRUE(remote.bRemote);
    EXPECT_TRUE(remote.bCopy);
    EXPECT_EQ(remote.strSource, "HTTP://host/img/logo.png?size=2");
    EXPECT_EQ(fs::path(remote.strName).extension(), ".png");

    ResourceCopy other;
    // An https address, a data address and a file that does not exist each give no record.
    EXPECT_FALSE(gathering.ResolveResource("https://host/a.png", other));
    EXPECT_FALSE(gathering.ResolveResource("data:image/png;base64,AAAA", other));
    EXPECT_FALSE(gathering.ResolveResource(Url(m_folder / "pics/none.gif"), other));
}

// GatherResources rewrites the content in place and adds a record for each distinct picture, in
// the order the pictures first appear. Anchors are rewritten but add no records.
TEST_F(ResourceGatheringTest, RewritesPicturesLinksAndOwnAnchors)
{
    m_folder.Write("pics/a&b.gif", "GIF");
    m_folder.Write("pics/two.gif", "GIF");
    m_folder.Write(Res("old.gif").lexically_relative(m_folder.Path()), "GIF");
    const std::string pics = m_folder.Path().string() + "/pics/";
    const std::string n7 = Url(NodeResource() / "N7/Content.htm");
    const std::string own = Url(Page());
    // The page writes "a&amp;b.gif" while the address pair names "a&b.gif", and the rewrite still
    // finds it.
    std::string content = "<p>文字</p><img src=\"" + pics + "a&amp;b.gif\"><img src=\"res/old.gif\">" + "<img src=\"" +
                          pics + "two.gif\"><img src=\"" + pics + "two.gif\">" + "<a id=\"innerlink\" href=\"" + n7 +
                          "#top\">7</a>" + "<a id=\"innerlink\" href=\"../N7/Content.htm\">7b</a>" +
                          "<a name=\"self\" href=\"" + own + "#part2\">own</a>" + "<a href=\"" + own +
                          "#end\">plain</a>" + "<a id=\"x\" href=\"" + Url(Res("Doc.DOC")) + "\">doc</a>" +
                          "<a id=\"y\" href=\"file:///elsewhere/x.doc\">far</a>";
    PageAddresses addresses;
    // Each pair holds the address as the page writes it and the full address it resolves to.
    // two.gif appears twice, as in the page.
    addresses.images = {{pics + "a&b.gif", "file://" + pics + "a&b.gif"},
                        {"res/old.gif", Url(Res("old.gif"))},
                        {pics + "two.gif", "file://" + pics + "two.gif"},
                        {pics + "two.gif", "file://" + pics + "two.gif"}};
    // A link to another section becomes relative ("../N7/Content.htm#top"). A link to this page
    // keeps only its fragment, a file in res becomes "res/Doc.DOC", and a file elsewhere is left
    // as written.
    addresses.anchors = {{n7 + "#top", n7 + "#top"},
                         {"../N7/Content.htm", n7},
                         {own + "#part2", own + "#part2"},
                         {Url(Res("Doc.DOC")), Url(Res("Doc.DOC"))},
                         {"file:///elsewhere/x.doc", "file:///elsewhere/x.doc"}};
    addresses.pageUrl = own;

    std::vector<ResourceCopy> list;
    Gathering().GatherResources(content, addresses, list);
    // The three records are a&b.gif (copied), old.gif (already in res) and two.gif (copied).
    ASSERT_EQ(list.size(), 3u);  // the repeated picture once
    EXPECT_TRUE(list[0].bCopy);
    EXPECT_FALSE(list[1].bCopy);
    // The two outside pictures are given different names in res.
    EXPECT_NE(list[0].strName, list[2].strName);
    EXPECT_EQ(list[0].strOldAddress, pics + "a&b.gif");
    const std::string expected = "<p>文字</p><img src=\"" + list[0].strNewAddress + "\"><img src=\"res/old.gif\">" +
                                 "<img src=\"" + list[2].strNewAddress + "\"><img src=\"" + list[2].strNewAddress +
                                 "\">" + "<a id=\"innerlink\" href=\"../N7/Content.htm#top\">7</a>" +
                                 "<a id=\"innerlink\" href=\"../N7/Content.htm\">7b</a>" +
                                 "<a name=\"self\" href=\"#part2\">own</a>" + "<a href=\"#end\">plain</a>" +
                                 "<a id=\"x\" href=\"res/Doc.DOC\">doc</a>" +
                                 "<a id=\"y\" href=\"file:///elsewhere/x.doc\">far</a>";
    EXPECT_EQ(content, expected);

    // Nothing new at a second gathering of the rewritten page.
    std::string again = content;
    // The second pass sees only the rewritten address of the first picture, now pointing into res.
    PageAddresses saved;
    saved.images = {{list[0].strNewAddress, Url(Res(list[0].strName))}};
    std::vector<ResourceCopy> none;
    // The file must exist for the address to resolve, since a missing file gives no record. The
    // copied bytes do not matter.
    fs::copy_file(pics + "two.gif", Res(list[0].strName));
    Gathering().GatherResources(again, saved, none);
    EXPECT_EQ(again, content);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0].bCopy);
}

// Files of res whose names hold characters a page escapes keep their addresses: each is found
// from its escaped address, and the address written back names the same file.
TEST_F(ResourceGatheringTest, NamesThatAreEscapedInThePageKeepTheirFiles)
{
    // Each case gives a file name in res, the address the page holds for it, and the address
    // expected after the save.
    struct Case {
        const char* name;     // in res
        const char* written;  // as the page holds it
        const char* kept;     // as the page holds it after the save
    } cases[] = {
        {"my pic.png", "res/my%20pic.png", "res/my%20pic.png"},
        {"my pic.png", "res/my pic.png", "res/my%20pic.png"},
        {"板书 图.png", "res/%E6%9D%BF%E4%B9%A6%20%E5%9B%BE.png", "res/板书%20图.png"},
        {"板书.png", "res/板书.png", "res/板书.png"},
        {"100%.png", "res/100%25.png", "res/100%25.png"},
        {"a#b?.png", "res/a%23b%3F.png", "res/a%23b%3F.png"},
        {"my%20pic.png", "res/my%2520pic.png", "res/my%2520pic.png"},
    };
    // For each case, the res file is found from the address as written and is not copied. Blanks,
    // '%', '#' and '?' come back escaped while Chinese stays as it is, so the literal name
    // "my%20pic.png" is written "my%2520pic.png" and decodes back to itself.
    for (const Case& c : cases) {
        m_folder.Write(Res(c.name).lexically_relative(m_folder.Path()), "PNG");
        std::string content = std::string("<p><img src=\"") + c.written + "\"></p>";
        PageAddresses addresses;
        addresses.images = {{c.written, Tamrovel::PathToFileUrl(Res(c.name).string())}};
        std::vector<ResourceCopy> list;
        Gathering().GatherResources(content, addresses, list);
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_FALSE(list[0].bCopy) << c.name;
        EXPECT_EQ(list[0].strTarget, Res(c.name).string());
        EXPECT_EQ(content, std::string("<p><img src=\"") + c.kept + "\"></p>") << c.name;
        EXPECT_EQ(Tamrovel::DecodeUrl(c.kept, false), "res/" + std::string(c.name));
        // The file is removed so that res holds only the file of the next case.
        fs::remove(Res(c.name));
    }

    // A picture from outside with a blank and Chinese in its name is copied in under a new name;
    // links to files of res and to other sections are written escaped the same way.
    const fs::path outside = m_folder.Write("pics/上课 图片.png", "PNG");
    m_folder.Write(Res("讲义 #1.doc").lexically_relative(m_folder.Path()), "DOC");
    m_folder.Write(NodeResource().lexically_relative(m_folder.Path()) / "N7/第 7 页.htm", "<p>7</p>");
    const std::string picture = Tamrovel::PathToFileUrl(outside.string());
    const std::string handout = Tamrovel::PathToFileUrl(Res("讲义 #1.doc").string());
    const std::string seven = Tamrovel::PathToFileUrl((NodeResource() / "N7/第 7 页.htm").string()) + "#top";
    // The handout link becomes "res/讲义%20%231.doc" and the N7 page "../N7/第%207%20页.htm#top". Only
    // the picture gives a record.
    std::string content = "<img src=\"" + picture + "\"><a id=\"a\" href=\"" + handout + "\">1</a>" +
                          "<a id=\"b\" href=\"" + seven + "\">7</a>";
    PageAddresses addresses;
    addresses.images = {{picture, picture}};
    addresses.anchors = {{handout, handout}, {seven, seven}};
    std::vector<ResourceCopy> list;
    Gathering().GatherResources(content, addresses, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0].bCopy);
    EXPECT_EQ(list[0].strSource, outside.string());
    EXPECT_EQ(content, "<img src=\"" + list[0].strNewAddress + "\"><a id=\"a\" href=\"res/讲义%20%231.doc\">1</a>" +
                           "<a id=\"b\" href=\"../N7/第%207%20页.htm#top\">7</a>");
    // CopyResources returns the indexes of the records that failed, so an empty result means the
    // picture was copied into res under its new name.
    EXPECT_TRUE(CopyResources(list, Tamrovel::DownloadLimits{}).empty());
    EXPECT_TRUE(fs::is_regular_file(Res(list[0].strName)));
}

// Local files are copied and remote ones downloaded from the test server. The indexes of failures
// are returned, and RestoreOldAddress puts each failed record's old address back into the content.
TEST_F(ResourceGatheringTest, CopiesAndReportsFailuresKeepingOldAddresses)
{
    m_folder.Write("pics/good.gif", "GOOD");
    m_folder.Write("pics/gone.gif", "GONE");
    CourseServer server;
    server.WriteWwwFile("logo.png", "PNGDATA");
    const std::string pics = m_folder.Path().string() + "/pics/";
    const std::string remote = server.Url("logo.png");
    const std::string missing = server.Url("missing.png");
    std::string content = "<img src=\"" + pics + "good.gif\"><img src=\"" + pics + "gone.gif\"><img src=\"" + remote +
                          "\"><img src=\"" + missing + "\">";
    PageAddresses addresses;
    for (const std::string& written : {pics + "good.gif", pics + "gone.gif", remote, missing})
        addresses.images.push_back({written, written.rfind("http", 0) == 0 ? written : "file://" + written});
    std::vector<ResourceCopy> list;
    Gathering().GatherResources(content, addresses, list);
    ASSERT_EQ(list.size(), 4u);
    // gone.gif is removed after the gathering, so its copy (index 1) fails, as does the missing
    // server file (index 3). The missing download leaves no target file behind.
    fs::remove(pics + "gone.gif");

    const std::vector<size_t> failed = CopyResources(list, Tamrovel::DownloadLimits{});
    EXPECT_EQ(failed, (std::vector<size_t>{1, 3}));
    for (size_t index : failed)
        RestoreOldAddress(content, list[index]);
    EXPECT_EQ(m_folder.Read(fs::path(list[0].strTarget).lexically_relative(m_folder.Path())), "GOOD");
    EXPECT_EQ(m_folder.Read(fs::path(list[2].strTarget).lexically_relative(m_folder.Path())), "PNGDATA");
    EXPECT_FALSE(fs::exists(list[3].strTarget));
    EXPECT_EQ(content, "<img src=\"" + list[0].strNewAddress + "\"><img src=\"" + pics + "gone.gif\"><img src=\"" +
                           list[2].strNewAddress + "\"><img src=\"" + missing + "\">");

    // An existing target is never replaced.
    ResourceCopy clash = list[0];
    EXPECT_EQ(CopyResources({clash}, Tamrovel::DownloadLimits{}), std::vector<size_t>{0});
    EXPECT_EQ(m_folder.Read(fs::path(clash.strTarget).lexically_relative(m_folder.Path())), "GOOD");
}

// The progress cancels at its first report, which comes after a.gif is copied. b.gif and c.gif are
// then not copied and are returned as failed.
TEST_F(ResourceGatheringTest, ACancelAfterTheFirstFileLeavesTheOthersUncopiedAndFailed)
{
    std::vector<ResourceCopy> list;
    for (const std::string name : {"a.gif", "b.gif", "c.gif"}) {
        m_folder.Write(fs::path("pics") / name, name);
        ResourceCopy record;
        record.bCopy = true;
        record.strSource = (m_folder / "pics" / name).string();
        record.strTarget = Res(name).string();
        list.push_back(record);
    }
    // No gathering has run in this test, so the res folder the targets need is made here.
    fs::create_directories(Res(""));
    Tamrovel::Testing::CRecordingProgress progress;
    progress.onReport = [&](const std::string&, int) { progress.cancelled = true; };

    // The positions match (i+1)*100/3 in integer division: 33, 66 and 100.
    EXPECT_EQ(CopyResources(list, Tamrovel::DownloadLimits{}, &progress), (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(fs::exists(Res("a.gif")));
    EXPECT_FALSE(fs::exists(Res("b.gif")));
    // Every record is reported, the ones left out too, so the bar ends full.
    EXPECT_EQ(progress.Positions(), (std::vector<int>{33, 66, 100}));
}

// The used names are matched whole after decoding, so "res/a%20b.gif" keeps "a b.gif" and "&amp;"
// keeps "a&b.gif". "xa.gif" does not keep "a.gif", so a.gif and unused.gif are deleted. Files in
// subfolders stay.
TEST_F(ResourceGatheringTest, ClearsExactlyTheUnusedFiles)
{
    for (const char* name : {"a b.gif", "a.gif", "xa.gif", "Used.PNG", "a&b.gif", "unused.gif", "sub/keep.gif"})
        m_folder.Write(Res(name).lexically_relative(m_folder.Path()), "X");
    const std::string content = "<img src=\"res/a%20b.gif\"><img src=\"res/xa.gif\"><img src=\"res/Used.PNG\">"
                                "<a id=\"f\" href=\"res/a&amp;b.gif\">f</a>";
    ASSERT_TRUE(Gathering().ClearUnusedResources(content));
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(NodeResource() / "N3/res"))
        if (entry.is_regular_file())
            left.push_back(entry.path().lexically_relative(NodeResource() / "N3/res").string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Used.PNG", "a b.gif", "a&b.gif", "sub/keep.gif", "xa.gif"}));

    // A page whose section folder does not exist gives false.
    EXPECT_FALSE(CResourceGathering(m_folder / "none/N9/Content.htm", NodeResource()).ClearUnusedResources(""));
}

// Clearing returns false, and touches nothing, for a page outside the section folders, a path that
// leaves them by "..", or a section or res folder that is a link. Inside the section's own res, a
// link is never deleted.
TEST_F(ResourceGatheringTest, ClearingNeverTouchesAFileOutsideTheCourse)
{
    // Someone else's files beside the course, reached by a page path out of the course, by a
    // section folder or "res" folder that is a link, or by a link inside "res".
    const fs::path home = m_folder.Write("home/res/stray.gif", "HOME").parent_path().parent_path();
    const fs::path other = m_folder.Write("other/stray.gif", "OTHER").parent_path();
    const fs::path secret = m_folder.Write("secret.gif", "SECRET");
    fs::create_directory_symlink(home, NodeResource() / "N8");
    m_folder.Write(NodeResource().lexically_relative(m_folder.Path()) / "N9/Content.htm", "<p>nine</p>");
    fs::create_directory_symlink(other, NodeResource() / "N9/res");
    m_folder.Write(Res("own.gif").lexically_relative(m_folder.Path()), "OWN");
    fs::create_symlink(secret, Res("link.gif"));
    struct Case {
        const char* what;
        fs::path page;
        bool cleared;
    };
    const Case cases[] = {
        {"a page outside the section folders", home / "Content.htm", false},
        {"a page path leading out by ..", NodeResource() / "N3/../../../../home/Content.htm", false},
        {"a section folder that is a link", NodeResource() / "N8/Content.htm", false},
        {"a res folder that is a link", NodeResource() / "N9/Content.htm", false},
        {"the section's own res folder", Page(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CResourceGathering(c.page, NodeResource()).ClearUnusedResources(""), c.cleared) << c.what;
    // The link kept in the section's own "res" is named as left in place; one the page uses is not.
    std::vector<std::string> linksLeft;
    // used.gif is named by the content, so it is kept and not reported. Only the unused link,
    // link.gif, is listed as left in place.
    fs::create_symlink(secret, Res("used.gif"));
    EXPECT_TRUE(Gathering().ClearUnusedResources("<img src=\"res/used.gif\">", &linksLeft));
    EXPECT_EQ(linksLeft, std::vector<std::string>{"link.gif"});
    EXPECT_TRUE(fs::is_symlink(Res("used.gif")));
    EXPECT_EQ(m_folder.Read("home/res/stray.gif"), "HOME");
    EXPECT_EQ(m_folder.Read("other/stray.gif"), "OTHER");
    EXPECT_EQ(m_folder.Read("secret.gif"), "SECRET");
    EXPECT_TRUE(fs::is_symlink(Res("link.gif")));
    // own.gif is a plain file that the page does not use, so the clearing of the own res folder
    // removed it.
    EXPECT_FALSE(fs::exists(Res("own.gif")));
}

}  // namespace
