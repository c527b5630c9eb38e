// WebFetch against the course server's template pages: a template downloaded and unpacked, and
// hostile or broken archives refused with nothing left behind.

#include "TemplateArchive.h"
#include "TemplateFetch.h"
#include "TemplatePages.h"

#include "desktop/ChildProcess.h"
#include "foundation/CurlLibrary.h"
#include "foundation/HttpClient.h"
#include "foundation/Text.h"
#include "foundation/tests/support/CourseServer.h"
#include "foundation/tests/support/ScopedUmask.h"
#include "foundation/tests/support/TempFolder.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace Tamrovel::WebFetch;

namespace {

// The built WebFetch program, which the end-to-end tests run as a child.
const fs::path kWebFetch = fs::path(SUITE_PROGRAM_DIR) / "WebFetch";

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // Parent folders are made first, so a path may name folders that do not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file; a file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file and folder under folder as a relative '/'-separated name, so both 'Skin' and
// 'Skin/Css/main.css' appear.
std::set<std::string> Listing(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).generic_string());
    return names;
}

// One tar entry as a hostile sender might make it.
struct RawEntry {
    std::string name;
    char type = '0';
    std::string data{};
    std::string link{};
    // UINT64_MAX means no size was given, and the header then gets data's length.
    std::uint64_t claimedSize = UINT64_MAX;  // the size written in the header (data's by default)
};

// A tar archive written byte by byte, so that sizes and names can lie.
std::string MakeTar(const std::vector<RawEntry>& entries)
{
    std::string tar;
    for (const RawEntry& e : entries) {
        char header[512] = {};
        // Names longer than 100 bytes are cut to the header's name field.
        std::memcpy(header, e.name.data(), std::min<size_t>(e.name.size(), 100));
        // Mode, uid and gid are 7 octal digits each, followed by the NUL already in the zeroed
        // header.
        std::memcpy(header + 100, "0000644", 7);
        std::memcpy(header + 108, "0000000", 7);
        std::memcpy(header + 116, "0000000", 7);
        const std::uint64_t size = e.claimedSize == UINT64_MAX ? e.data.size() : e.claimedSize;
        // Sizes below 8^11-1 fit the 11-digit octal field. Larger ones, such as the 10 GB claim,
        // use the base-256 form: 0x80 in the field's first byte, with the size big-endian in its
        // last 8 bytes, 128 to 135.
        if (size < 077777777777ull) {
            std::snprintf(header + 124, 12, "%011llo", static_cast<unsigned long long>(size));
        } else {
            header[124] = static_cast<char>(0x80);
            for (int i = 0; i < 8; ++i)
                header[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
        std::memcpy(header + 136, "00000000000", 11);
        header[156] = e.type;
        std::memcpy(header + 157, e.link.data(), std::min<size_t>(e.link.size(), 100));
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        // The checksum is the byte sum of the header with its own 8-byte field taken as spaces;
        // snprintf then writes 6 octal digits and a NUL, and the field's last byte stays a space.
        std::memset(header + 148, ' ', 8);
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        tar.append(header, 512);
        tar += e.data;
        // Padding follows data's real length, not the claimed size, so a lying header shifts where
        // a reader looks for the next header.
        tar.append((512 - e.data.size() % 512) % 512, '\0');
    }
    // Two zero blocks end the archive.
    tar.append(1024, '\0');
    return tar;
}

class WebFetchTest : public Tamrovel::Testing::CourseServerTest {
protected:
    // The server gets one full template, 简约蓝, with an empty Video folder, plus an empty 橙色, so
    // listings and downloads have known contents.
    void SetUp() override
    {
        // The tests run WebFetch without its window.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const fs::path www = server.DataDir() / "www" / "Templates" / "简约蓝";
        WriteFile(www / "Preview.jpg", "JPEG");
        WriteFile(www / "eht" / "htm" / "通用页面.htm", "<html></html>");
        WriteFile(www / "Skin" / "Css" / "main.css", "body{}");
        fs::create_directories(www / "Video");
        fs::create_directories(server.DataDir() / "www" / "Templates" / "橙色");
    }

    std::string TemplateUrl(const std::string& name) const
    {
        // The name is converted to CP936 and then URL-encoded before it goes to the server.
        return server.Url("Down/DownTemplate.asp?Type=Templates&Name=") +
               Tamrovel::Net::CHttpClient::UrlEncode(Tamrovel::ToCp936(name));
    }

    // With prefix, WebFetch runs under it ("env -i" for an environment that names no locale).
    int RunWebFetch(const std::string& argument, std::string* output = nullptr, std::vector<std::string> prefix = {}) const
    {
        Tamrovel::CChildProcess child;
        const fs::path log = folder.Path() / "webfetch.log";
        // The prefix words come first, so WebFetch runs as an argument of env when a prefix is
        // given.
        prefix.insert(prefix.end(), {kWebFetch.string(), argument});
        EXPECT_TRUE(child.Start(prefix, log));
        int code = -1;
        EXPECT_TRUE(child.Wait(std::chrono::minutes(2), code));
        if (output)
            *output = ReadFile(log);
        return code;
    }

    Tamrovel::Testing::CTempFolder folder;
};

TEST_F(WebFetchTest, TheServerListsItsTemplates)
{
    // The list comes back sorted and comma-separated, an unknown Type gives an empty answer, and a
    // '..' template name makes the request throw.
    Tamrovel::Net::CHttpClient client;
    client.Request(server.Url("Down/TemplateList.asp?Type=Templates").c_str(), Tamrovel::Net::CHttpClient::requestGet,
                   "TamrovelHttpAgent");
    EXPECT_EQ(Tamrovel::FromCp936(client.GetResponseText()), "橙色,简约蓝");
    client.Request(server.Url("Down/TemplateList.asp?Type=Other").c_str(), Tamrovel::Net::CHttpClient::requestGet,
                   "TamrovelHttpAgent");
    EXPECT_EQ(client.GetResponseText(), "");
    client.Request(
        server.Url("Templates/" + Tamrovel::Net::CHttpClient::UrlEncode(Tamrovel::ToCp936("简约蓝")) + "/Preview.jpg")
            .c_str(),
        Tamrovel::Net::CHttpClient::requestGet, "TamrovelHttpAgent");
    EXPECT_EQ(client.GetResponseText(), "JPEG");
    EXPECT_THROW(client.Request(TemplateUrl("..").c_str(), Tamrovel::Net::CHttpClient::requestGet, "TamrovelHttpAgent"),
                 Tamrovel::CException);
}

TEST_F(WebFetchTest, DownloadsAndUnpacksATemplate)
{
    const fs::path target = folder.Path() / "Templates" / "简约蓝";
    fs::create_directories(target);
    // stale.txt must be gone afterwards, which shows the old folder was replaced, not merged into.
    WriteFile(target / "stale.txt", "old");
    std::string output;
    // The output is printed only when the exit status is not 0.
    ASSERT_EQ(RunWebFetch(TemplateUrl("简约蓝") + "," + target.string(), &output), 0) << output;
    EXPECT_EQ(Listing(target), (std::set<std::string>{"Preview.jpg", "Skin", "Skin/Css", "Skin/Css/main.css", "Video",
                                                      "eht", "eht/htm", "eht/htm/通用页面.htm"}));
    EXPECT_EQ(ReadFile(target / "eht" / "htm" / "通用页面.htm"), "<html></html>");
    // Nothing but the template is left beside it.
    EXPECT_EQ(Listing(folder.Path() / "Templates").size(), 9u);
}

// The template folder, its folders and files have the modes a plain mkdir and a plain file creation
// give under the user's umask, like the installed templates, whether new or replacing the old.
TEST_F(WebFetchTest, TheDownloadedTemplateHasThePlainModes)
{
    const fs::path templates = folder.Path() / "Templates";
    fs::create_directories(templates);
    const struct {
        mode_t umask;
        int folder;
        int file;
    } cases[] = {{022, 0755, 0644}, {027, 0750, 0640}, {002, 0775, 0664}};
    // Each umask case runs twice, first with no template folder and then over the one the first
    // run made.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
        const Tamrovel::Testing::CScopedUmask umask(c.umask);
        // PlainFolderMode first confirms that a plain folder gets the expected mode under this
        // umask.
        ASSERT_EQ(Tamrovel::Testing::PlainFolderMode(templates), c.folder);
        for (const char* run : {"new", "replacing"}) {
            SCOPED_TRACE(run);
            const fs::path target = templates / "简约蓝";
            std::string output;
            ASSERT_EQ(RunWebFetch(TemplateUrl("简约蓝") + "," + target.string(), &output), 0) << output;
            for (const char* made : {"", "Skin", "Skin/Css", "eht/htm"})
                EXPECT_EQ(Tamrovel::Testing::PermissionsOf(target / made), c.folder) << made;
            EXPECT_EQ(Tamrovel::Testing::PermissionsOf(target / "Skin" / "Css" / "main.css"), c.file);
        }
        // Removed, so the next umask starts without a template folder.
        fs::remove_all(templates / "简约蓝");
    }
}

// Run as on a system that names no locale: the C library's reasons read Chinese, and a failure
// in the scratch folder beside the template folder names the template folder.
TEST_F(WebFetchTest, ReasonsReadChineseAndNameTheTemplateFolder)
{
    const std::vector<std::string> noLocale = {"/usr/bin/env", "-i"};
    WriteFile(folder.Path() / "afile", "a file, not a folder");
    // The second entry of the same name fails at its O_EXCL open with EEXIST, read here in
    // Chinese.
    server.WriteWwwFile("twice.tar", MakeTar({{"twice.htm", '0', "a"}, {"twice.htm", '0', "b"}}));
    fs::create_directories(folder.Path() / "Templates");
    const fs::path target = folder.Path() / "Templates" / "双份";
    std::string output;
    EXPECT_EQ(RunWebFetch(server.Url("twice.tar") + "," + target.string(), &output, noLocale), 1);
    // The file was being written in the scratch folder, yet the message names it inside the
    // target.
    EXPECT_NE(output.find("无法写入文件 " + (target / "twice.htm").string() + "：文件已存在"), std::string::npos)
        << output;
    EXPECT_EQ(output.find(".webfetch"), std::string::npos) << output;
    // The failed run leaves no target folder behind.
    EXPECT_FALSE(fs::exists(target));

    // The download's own step, which CourseStudio's window run hands to a second WebFetch.
    Tamrovel::CChildProcess child;
    const fs::path log = folder.Path() / "fetch.log";
    // The download's parent would be afile/sub, and afile is a regular file, so creating the file
    // fails with ENOTDIR.
    ASSERT_TRUE(child.Start({"/usr/bin/env", "-i", kWebFetch.string(), "--fetch", server.Url("twice.tar"),
                             (folder.Path() / "afile" / "sub" / "template.tar").string()},
                            log));
    int code = -1;
    ASSERT_TRUE(child.Wait(std::chrono::minutes(2), code));
    EXPECT_EQ(code, 1);
    output = ReadFile(log);
    EXPECT_NE(output.find("(不是目录)"), std::string::npos) << output;
    EXPECT_EQ(output.find("??"), std::string::npos) << output;
}

TEST_F(WebFetchTest, FailuresLeaveNothingBehind)
{
    const fs::path templates = folder.Path() / "Templates";
    // Targets named 'new' do not exist beforehand; 'old' does, and holds kept.txt.
    fs::create_directories(templates / "old");
    WriteFile(templates / "old" / "kept.txt", "kept");
    server.WriteWwwFile("dotdot.tar", MakeTar({{"ok.txt", '0', "x"}, {"../evil.txt", '0', "evil"}}));
    server.WriteWwwFile("link.tar", MakeTar({{"link", '2', "", "/etc"}, {"link/passwd", '0', "x"}}));
    // Claims 10 GB with no data, so the header's size uses the base-256 form.
    server.WriteWwwFile("huge.tar", MakeTar({{"big.bin", '0', "", "", std::uint64_t{10} << 30}}));
    server.WriteWwwFile("broken.tar", "this is not an archive");
    struct Case {
        const char* name;
        std::string url;
        std::string target;
    };
    const Case cases[] = {
        {"an entry with ..", server.Url("dotdot.tar"), "new"},
        {"a link out", server.Url("link.tar"), "new"},
        {"a 10 GB claimed size", server.Url("huge.tar"), "new"},
        {"no archive", server.Url("broken.tar"), "old"},
        {"a missing template", TemplateUrl("没有"), "old"},
        {"an unreachable server", "http://127.0.0.1:1/Down/DownTemplate.asp?Type=Templates&Name=x", "old"},
    };
    const std::set<std::string> before = Listing(templates);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        EXPECT_EQ(RunWebFetch(c.url + "," + (templates / c.target).string(), &output), 1);
        EXPECT_NE(output.find("WebFetch: "), std::string::npos) << output;
        // Every case leaves the Templates listing as it was and writes nothing beside the folder.
        EXPECT_EQ(Listing(templates), before);
        EXPECT_FALSE(fs::exists(folder.Path() / "evil.txt"));
    }
    EXPECT_EQ(ReadFile(templates / "old" / "kept.txt"), "kept");
    // An argument without a comma fails before any download.
    EXPECT_EQ(RunWebFetch("no comma"), 1);
}

// On a system whose libcurl cannot be loaded (the loader finds a broken file, or a library without
// libcurl's functions, under that name first) the download fails in the suite's words, without the
// loader's English, and leaves the template as it was.
TEST_F(WebFetchTest, AnUnloadableHttpLibraryFailsTheDownloadInChinese)
{
    Dl_info archiveLibrary{};
    // dladdr finds the file that libarchive was loaded from; copying its bytes under libcurl's
    // name gives a real shared library that has none of libcurl's functions.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::archive_version_number), &archiveLibrary), 0);
    const fs::path templates = folder.Path() / "Templates";
    WriteFile(templates / "简约蓝" / "kept.txt", "kept");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"an empty file", ""},
        {"another library", ReadFile(archiveLibrary.dli_fname)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path libraries = folder.Path() / "lib";
        WriteFile(libraries / Tamrovel::Net::kCurlLibraryName, c.bytes);
        // LD_LIBRARY_PATH makes the loader find the written file before any other under that name.
        const std::vector<std::string> broken = {"/usr/bin/env", "LD_LIBRARY_PATH=" + libraries.string()};
        std::string output;
        EXPECT_EQ(RunWebFetch(TemplateUrl("简约蓝") + "," + (templates / "简约蓝").string(), &output, broken), 1);
        EXPECT_NE(output.find("WebFetch: 下载失败：无法载入网络通讯库libcurl.so.4，"), std::string::npos) << output;
        for (const char* english : {"cannot", "short", "symbol", "ELF"})
            EXPECT_EQ(output.find(english), std::string::npos) << output;
        // The template keeps only its old file.
        EXPECT_EQ(Listing(templates), (std::set<std::string>{"简约蓝", "简约蓝/kept.txt"}));
    }
}

TEST(TemplateArchiveTest, EntryNamesStayInsideTheTarget)
{
    EXPECT_EQ(ConfinedEntryPath("a/b.htm"), fs::path("a/b.htm"));
    // The parts '.', 'a', '', 'b' and 'c' keep only a, b and c.
    EXPECT_EQ(ConfinedEntryPath("./a//b\\c"), fs::path("a/b/c"));
    // Each name is refused by a different rule: empty, leading separator, drive letter, '..' part,
    // or no part left.
    for (const char* name : {"", "/etc/passwd", "\\x", "C:/x", "a/../../x", "..", "a\\..\\b", ".", "./"})
        EXPECT_THROW(ConfinedEntryPath(name), UnpackError) << name;
}

TEST(TemplateArchiveTest, LimitsAndLinksAreRefused)
{
    Tamrovel::Testing::CTempFolder folder;
    struct Case {
        const char* name;
        std::vector<RawEntry> entries;
        Tamrovel::File::UnpackLimits limits;
    };
    // The hard link and the device are refused by type. The third entry passes a limit of 2
    // entries. The 4+4 bytes pass a total of 6. 'a' is a folder by then, so the file 'a' cannot be
    // opened. The header claims 4096 bytes while the archive holds none.
    const Case cases[] = {
        {"a hard link", {{"a", '0', "x"}, {"b", '1', "", "a"}}, kTemplateLimits},
        {"a device", {{"dev", '3', ""}}, kTemplateLimits},
        {"too many entries", {{"a", '0', "x"}, {"b", '0', "y"}, {"c", '0', "z"}}, {2, 100, 100}},
        {"too large in all", {{"a", '0', "xxxx"}, {"b", '0', "yyyy"}}, {10, 100, 6}},
        {"a file over a folder", {{"a/b", '0', "x"}, {"a", '0', "y"}}, kTemplateLimits},
        {"a size longer than the data", {{"a", '0', "", "", 4096}}, kTemplateLimits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = folder.Path() / "a.tar";
        WriteFile(archive, MakeTar(c.entries));
        EXPECT_THROW(UnpackTemplate(archive, folder.Path() / "target", c.limits), UnpackError);
        // Only the archive is left: neither the target nor a scratch folder remains.
        EXPECT_EQ(Listing(folder.Path()), (std::set<std::string>{"a.tar"}));
    }
    const fs::path archive = folder.Path() / "a.tar";
    // What failed, in our words alone: the archive library's English is not shown.
    WriteFile(archive, "this is not an archive");
    try {
        UnpackTemplate(archive, folder.Path() / "target");
        ADD_FAILURE() << "no archive was unpacked";
    } catch (const UnpackError& e) {
        // Only the fixed text is expected, with nothing added from the library.
        EXPECT_STREQ(e.what(), "无法读取模板压缩包");
    }
    // A folder entry with a trailing slash, then a file inside it.
    WriteFile(archive, MakeTar({{"dir/", '5', ""}, {"dir/a.txt", '0', "hello"}}));
    UnpackTemplate(archive, folder.Path() / "target");
    EXPECT_EQ(ReadFile(folder.Path() / "target" / "dir" / "a.txt"), "hello");
}

TEST(TemplateArchiveTest, TheServersArchiveRoundTrips)
{
    Tamrovel::Testing::CTempFolder folder;
    WriteFile(folder.Path() / "src" / "页面" / "a.htm", std::string(200000, 'a'));
    // A symbolic link in the source; the expected listing holds no link.
    fs::create_symlink("/etc/passwd", folder.Path() / "src" / "link");
    ASSERT_TRUE(Tamrovel::CourseServer::WriteTemplateArchive(folder.Path() / "src", folder.Path() / "t.tar"));
    UnpackTemplate(folder.Path() / "t.tar", folder.Path() / "out");
    EXPECT_EQ(Listing(folder.Path() / "out"), (std::set<std::string>{"页面", "页面/a.htm"}));
    // The file keeps all 200000 bytes.
    EXPECT_EQ(ReadFile(folder.Path() / "out" / "页面" / "a.htm").size(), 200000u);
}

TEST(TemplateFetchTest, TheArgument)
{
    // The target's backslashes become '/', the trailing one is dropped, and the address ends at
    // the first comma.
    const FetchCommand command = ParseFetchArgument("http://h/D.asp?Type=T&Name=a,C:\\x\\Templates\\a\\");
    EXPECT_EQ(command.url, "http://h/D.asp?Type=T&Name=a");
    EXPECT_EQ(command.target, fs::path("C:/x/Templates/a"));
    // Refused: no comma, a comma at either end, and a target whose last name is '..'.
    for (const char* argument : {"", "http://h", ",/x", "http://h,", "http://h,/x/.."})
        EXPECT_THROW(ParseFetchArgument(argument), UnpackError) << argument;
}

}  // namespace
