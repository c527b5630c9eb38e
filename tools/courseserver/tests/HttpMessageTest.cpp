/*
 * Exercises the course server's request handling piece by piece: splitting a request target into
 * path, command and parameters, multipart parsing, DataFolder::Resolve confinement, ServeFile's
 * byte ranges and methods, PageRegistry lookup with reply status lines, and Misbehaviour fault
 * selection and rewriting. Target builds a GET request and runs ParseTarget on it, so every test
 * sees the same parsed fields the server would. Fault tests feed these parsed requests to Take,
 * which decides from the command and parameters whether a pending fault fires.
 */
#include "DataFolder.h"
#include "HttpMessage.h"
#include "PageRegistry.h"

#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Tamrovel::CourseServer;
namespace fs = std::filesystem;

namespace {

// Sets only method and target; tests that need headers add them to the result.
HttpRequest Target(const std::string& target)
{
    HttpRequest request;
    request.method = "GET";
    request.target = target;
    ParseTarget(request);
    return request;
}

}  // namespace

TEST(CourseServerMessage, TargetsSplitIntoPathCommandAndParameters)
{
    // Traced: the leading '/' is dropped, text between the first and second '?' is the command,
    // and the rest splits on '&' and '='. '+' becomes a space and %D6%D0 become the raw bytes 0xD6
    // 0xD0, with no charset conversion. Param matches names regardless of case.
    auto request = Target("/ISAPI/Login.dll?RefreshSession?SessionId=12&Name=a+b%D6%D0");
    EXPECT_EQ(request.path, "ISAPI/Login.dll");
    EXPECT_EQ(request.command, "RefreshSession");
    ASSERT_EQ(request.params.size(), 2u);
    EXPECT_EQ(request.params[0], (std::pair<std::string, std::string>{"SessionId", "12"}));
    EXPECT_EQ(request.params[1].second, "a b\xD6\xD0");
    EXPECT_EQ(request.Param("sessionid").value_or(""), "12");

    // With a single '?', everything after it is parameters and the command stays empty.
    request = Target("/test/echo?mode=stall&count=2");
    EXPECT_EQ(request.command, "");
    EXPECT_EQ(request.Param("count").value_or(""), "2");

    request = Target("/Down/TemplateList.asp");
    EXPECT_EQ(request.path, "Down/TemplateList.asp");
    EXPECT_TRUE(request.params.empty());
}

TEST(CourseServerMessage, MultipartOfTheSuiteAndOfRfcClientsBothParse)
{
    // The boundary holds ';', '"', '\\', '`' and '~' and must be taken literally.
    const std::string b = "---------------Ab;\"\\`~xyz0123456";
    // Here the header declares "--"+b and the parts are delimited by that same text. In the RFC
    // case below, boundary XYZ is delimited by "--XYZ". Both forms must parse.
    const std::string suite = "--" + b + "\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n" + "--" + b +
                              "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.xml\"\r\n"
                              "Content-Length: 5\r\n\r\nab\r\nc\r\n--" +
                              b + "--\r\n";
    std::vector<FormField> fields;
    ASSERT_TRUE(ParseMultipart(suite, MultipartBoundary("multipart/form-data; boundary=--" + b), fields));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].name, "x");
    EXPECT_EQ(fields[0].value, "1");
    EXPECT_FALSE(fields[0].isFile);
    EXPECT_EQ(fields[1].name, "f");
    EXPECT_EQ(fields[1].fileName, "a.xml");
    EXPECT_EQ(fields[1].value, "ab\r\nc");

    const std::string rfc = "--XYZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"d.bin\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--XYZ--\r\n";
    fields.clear();
    ASSERT_TRUE(ParseMultipart(rfc, MultipartBoundary("multipart/form-data; boundary=XYZ"), fields));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].value, "DATA");
}

TEST(CourseServerMessage, MalformedMultipartIsRefused)
{
    // The boundary "B" is passed directly here. The cases are: empty body, missing closing
    // delimiter, part without a name, Content-Length 9 for a 1-byte value, text before the first
    // delimiter, and text after the closing one.
    const std::string cases[] = {
        "",
        "--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n",  // no closing line
        "--B\r\nContent-Disposition: form-data\r\n\r\n1\r\n--B--\r\n",     // no name
        "--B\r\nContent-Disposition: form-data; name=\"x\"\r\nContent-Length: 9\r\n\r\n1\r\n--B--\r\n",  // wrong length
        "junk--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--B--\r\n",
        "--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n--B--\r\ntrailing",
    };
    for (const auto& body : cases) {
        std::vector<FormField> fields;
        EXPECT_FALSE(ParseMultipart(body, "B", fields)) << body;
    }
}

TEST(CourseServerDataFolder, PathsStayInsideTheirBase)
{
    Tamrovel::Testing::CTempFolder dir;
    DataFolder data(dir.Path());
    const fs::path www = data.Folder("www");
    fs::create_directories(www / "Down");
    EXPECT_EQ(data.Resolve(www, "Down/a.zip").value(), www / "Down" / "a.zip");
    EXPECT_EQ(data.Resolve(www, "Down\\a.zip").value(), www / "Down" / "a.zip");
    // Rejected: ".." escapes, including one reached only after descending into Down, absolute and
    // drive-letter paths, empty input, "./.." and an embedded NUL on the next line.
    for (const char* bad : {"../secret", "Down/../../x", "..\\x", "/etc/passwd", "\\x", "C:\\x", "", "./.."})
        EXPECT_FALSE(data.Resolve(www, bad).has_value()) << bad;
    EXPECT_FALSE(data.Resolve(www, std::string_view("a\0b", 3)).has_value());

    // A link under www leading to / must be refused, so Resolve checks where links lead, not just
    // the path's text.
    fs::create_directory_symlink("/", www / "root");
    EXPECT_FALSE(data.Resolve(www, "root/etc/passwd").has_value());
}

TEST(CourseServerFiles, RangesAndHead)
{
    Tamrovel::Testing::CTempFolder dir;
    DataFolder data(dir.Path());
    fs::create_directories(data.Folder("www"));
    std::ofstream(data.Folder("www") / "f.bin", std::ios::binary) << "0123456789";
    Misbehaviour faults;
    ServerContext context{data, faults};

    auto request = Target("/f.bin");
    const std::pair<const char*, std::pair<int, std::string>> cases[] = {
        {"bytes=2-4", {206, "bytes 2-4/10"}}, {"bytes=7-", {206, "bytes 7-9/10"}},
        {"bytes=-3", {206, "bytes 7-9/10"}},  {"bytes=5-100", {206, "bytes 5-9/10"}},
        {"bytes=10-12", {416, "bytes */10"}}, {"bytes=4-2", {416, "bytes */10"}},
        {"lines=1-2", {416, "bytes */10"}},
    };
    for (const auto& [range, expected] : cases) {
        request.headers = {{"Range", range}};
        const HttpResponse response = ServeFile(request, context);
        EXPECT_EQ(response.status, expected.first) << range;
        ASSERT_FALSE(response.headerLines.empty()) << range;
        EXPECT_EQ(response.headerLines[0], "Content-Range: " + expected.second);
    }
    request.headers.clear();
    // HEAD sends no body but still reports the full length of 10.
    request.method = "HEAD";
    HttpResponse response = ServeFile(request, context);
    EXPECT_TRUE(response.headOnly);
    EXPECT_EQ(response.fileLength, 10u);
    request.method = "PUT";
    EXPECT_EQ(ServeFile(request, context).status, 405);
    EXPECT_EQ(ServeFile(Target("/none.bin"), context).status, 404);
}

TEST(CourseServerPages, RegistryIgnoresCaseAndSeparator)
{
    PageRegistry pages;
    // Lookup ignores letter case and treats '\\' as '/'.
    pages.Add("ISAPI/CourseMgr.dll", [](const HttpRequest&, ServerContext&) { return HttpResponse::Text(200, "x"); });
    EXPECT_NE(pages.Find("isapi/coursemgr.DLL"), nullptr);
    EXPECT_NE(pages.Find("ISAPI\\CourseMgr.dll"), nullptr);
    EXPECT_EQ(pages.Find("ISAPI/Login.dll"), nullptr);

    HttpResponse reply;
    reply.SetReplyStatus("GetCourseList", true, 0);
    EXPECT_EQ(reply.headerLines,
              (std::vector<std::string>{"Operation Type: GetCourseList", "Successful: 1", "Error Code: 0"}));

    HttpResponse forged;
    // CR and LF are stripped from the operation type, so it cannot start a header line of its own.
    forged.SetReplyStatus("X\r\nInjected: 1", false, 4);
    EXPECT_EQ(forged.headerLines.front(), "Operation Type: XInjected: 1");
}

TEST(CourseServerFaults, ATargetedFaultWaitsForTheRequestsItNames)
{
    Misbehaviour faults;
    EXPECT_FALSE(faults.Set("teapot", 1));
    // The fault fires twice, only for DownloadFile with FilePos 65536. Trace: GetFileList and
    // FilePos 0 don't match; lowercase "downloadfile" matches because the command compare ignores
    // case (2 left, then 1); 131072 doesn't match; the next 65536 uses the last one; after that,
    // none.
    ASSERT_TRUE(faults.Set("short", 2, {"DownloadFile", "65536", std::nullopt}));
    // Only the replies to that command asking for that piece count down the fault.
    const std::pair<const char*, Fault> requests[] = {
        {"/ISAPI/BookDataMgr.dll?GetFileList?FilePos=65536", Fault::none},
        {"/ISAPI/BookDataMgr.dll?DownloadFile?FilePos=0", Fault::none},
        {"/ISAPI/BookDataMgr.dll?downloadfile?FilePos=65536", Fault::shortReply},
        {"/ISAPI/BookDataMgr.dll?DownloadFile?FilePos=131072", Fault::none},
        {"/ISAPI/BookDataMgr.dll?DownloadFile?FilePos=65536", Fault::shortReply},
        {"/ISAPI/BookDataMgr.dll?DownloadFile?FilePos=65536", Fault::none},
    };
    for (const auto& [target, fault] : requests)
        EXPECT_EQ(faults.Take(Target(target)), fault) << target;
    // A fault for one file waits for a RelativePath that ends in its name.
    ASSERT_TRUE(faults.Set("forbidden", 1, {"DownloadFile", std::nullopt, "a.bin"}));
    // RelativePath decodes to "5\\b.bin", which doesn't end in a.bin; "5\\a.bin" on the next line
    // does.
    EXPECT_EQ(faults.Take(Target("/ISAPI/BookDataMgr.dll?DownloadFile?RelativePath=5%5Cb.bin")), Fault::none);
    EXPECT_EQ(faults.Take(Target("/ISAPI/BookDataMgr.dll?DownloadFile?RelativePath=5%5Ca.bin")), Fault::forbidden);

    // Faults that replace the reply: a redirect to this server, the page's own refusal, an error.
    auto request = Target("/ISAPI/BookDataMgr.dll?DownloadFile?FilePos=0");
    // The Location is built from the Host header plus "/moved/" and the request path, dropping the
    // command and parameters.
    request.headers = {{"Host", "127.0.0.1:8080"}};
    HttpResponse redirect = HttpResponse::Text(200, "piece");
    Misbehaviour::Apply(Fault::redirect, request, redirect);
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.headerLines,
              std::vector<std::string>{"Location: http://127.0.0.1:8080/moved/ISAPI/BookDataMgr.dll"});
    HttpResponse refused = HttpResponse::Text(200, "piece");
    // Status headers name the request's command with Successful 0 and error 512, and the body is
    // emptied.
    Misbehaviour::Apply(Fault::refused, request, refused);
    EXPECT_EQ(refused.headerLines,
              (std::vector<std::string>{"Operation Type: DownloadFile", "Successful: 0", "Error Code: 512"}));
    EXPECT_EQ(refused.body, "");
    HttpResponse failed = HttpResponse::Text(200, "piece");
    Misbehaviour::Apply(Fault::serverError, request, failed);
    EXPECT_EQ(failed.status, 500);
}
