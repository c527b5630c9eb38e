// ctest-labels: courseserver
#include "foundation/HttpClient.h"
#include "foundation/MD5Digest.h"
#include "support/CourseServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Net;
using Tamrovel::Testing::CourseServerTest;
using Tamrovel::Testing::CTempFolder;

namespace {

constexpr const char* kAgent = "TamrovelAgent";

// Deterministic data: the same size and seed always give the same bytes. Each char keeps the low 8
// bits of a 32-bit mt19937 draw, so the data holds zeros, CR, LF and dashes, which tests
// binary-safe transfer.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// The echo page's reply as lines of BEL-separated fields.
std::vector<std::vector<std::string>> EchoLines(const std::string& body)
{
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            // Splits on BEL, and the last field runs to the end of the line. For example,
            // "param\aProvince\a3" gives {"param", "Province", "3"}, a line with no BEL gives one
            // field, and an empty line gives one empty field.
            const auto bel = line.find('\x07', start);
            fields.push_back(line.substr(start, bel == std::string::npos ? std::string::npos : bel - start));
            if (bel == std::string::npos)
                break;
            start = bel + 1;
        }
        lines.push_back(fields);
    }
    return lines;
}

// Keeps only three-field lines tagged "header", such as the ":version" line the echo page reports.
// A header name seen twice keeps its last value, and a missing name reads as "" through operator[]
// in the tests.
std::map<std::string, std::string> EchoHeaders(const std::string& body)
{
    std::map<std::string, std::string> headers;
    for (const auto& line : EchoLines(body))
        if (line.size() == 3 && line[0] == "header")
            headers[line[1]] = line[2];
    return headers;
}

// The message of the CHttpClientException the call throws ("" and a failure when none).
template <typename Call>
std::string FailureOf(Call call, const std::string& url)
{
    // Only CHttpClientException is caught, so any other exception escapes to gtest and fails the
    // test there. The "" returned when nothing is thrown never equals an expected message, so the
    // caller's check fails too.
    try {
        call();
    } catch (const CHttpClientException& error) {
        return error.what();
    }
    ADD_FAILURE() << "no CHttpClientException for " << url;
    return {};
}

std::string ExpectHttpFailure(CHttpClient& client, const std::string& url, CHttpClient::RequestType type)
{
    // Calls Request without range arguments. The url string is captured by reference and outlives
    // the call, so c_str() stays valid while the request runs.
    return FailureOf([&] { client.Request(url.c_str(), type, kAgent); }, url);
}

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes exact, so CR and LF in the random data compare one to one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the tests can compare against a vector literal whatever order the directory lists
    // in. The tests use this to show that no temporary or partial file is left beside the target.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(CourseServerTest, GetWithARangeReturnsThoseBytes)
{
    const std::string file = RandomBytes(1000, 1);
    server.WriteWwwFile("Down/data.bin", file);
    CHttpClient client;
    // Offset 100 and length 50 return the count 50, bytes 100 through 149 of the file, and status
    // 206 for a partial reply.
    EXPECT_EQ(client.Request(server.Url("Down/data.bin").c_str(), CHttpClient::requestGet, kAgent, 100, 50), 50u);
    EXPECT_EQ(client.GetResponseText(), file.substr(100, 50));
    EXPECT_EQ(client.GetStatusCode(), 206);

    // Length 0 means no range: the offset 100 is ignored, and the whole 1000-byte file comes back.
    EXPECT_EQ(client.Request(server.Url("Down/data.bin").c_str(), CHttpClient::requestGet, kAgent, 100, 0), 1000u);
    EXPECT_EQ(client.GetResponseText(), file);
}

TEST_F(CourseServerTest, GetSendsHttp10TheAgentAcceptAndTheRangeHeader)
{
    CHttpClient client;
    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestGet, "TamrovelHttpAgent", 100, 50);
    auto headers = EchoHeaders(client.GetResponseText());
    EXPECT_EQ(headers[":version"], "HTTP/1.0");
    EXPECT_EQ(headers["User-Agent"], "TamrovelHttpAgent");
    EXPECT_EQ(headers["Accept"], "*/*");
    // The range end is inclusive: offset 100 plus length 50 minus 1 gives 149.
    EXPECT_EQ(headers["Range"], "bytes=100-149");

    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestGet, kAgent, 100, 0);
    // With length 0, no Range header is sent at all, even though the offset is still 100.
    EXPECT_EQ(EchoHeaders(client.GetResponseText()).count("Range"), 0u);
}

TEST_F(CourseServerTest, IsapiQueryReachesThePageAndPathsStayInTheDataFolder)
{
    CHttpClient client;
    // The URL holds two '?'. The test expects the text between them to arrive as the command and
    // the rest as parameters, with %20 decoded to a blank.
    client.Request(server.Url("test/echo?GetCourseList?Province=3&SchoolName=a%20b").c_str(), CHttpClient::requestGet,
                   kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has({"command", "GetCourseList"}));
    EXPECT_TRUE(has({"param", "Province", "3"}));
    EXPECT_TRUE(has({"param", "SchoolName", "a b"}));

    // Values the course client inserts as they stand: blanks, CP936 bytes, "#".
    client.Request(server.Url("test/echo?GetCourseList?Province=3&SchoolName=\xB1\xB1\xBE\xA9 No.1#2").c_str(),
                   CHttpClient::requestGet, kAgent);
    const auto raw = EchoLines(client.GetResponseText());
    // The raw CP936 bytes, the blank and the '#' must arrive as one whole parameter value. So the
    // client must neither cut the '#' off as a fragment nor break the value at the blank.
    EXPECT_NE(
        std::find(raw.begin(), raw.end(), std::vector<std::string>{"param", "SchoolName", "\xB1\xB1\xBE\xA9 No.1#2"}),
        raw.end());

    server.WriteWwwFile("inside.txt", "in");
    // The dot segment would resolve to the file just written, yet the test expects a 404. The
    // encoded ".." aimed at the received folder beside www must also end in 404.
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("sub/../inside.txt"), CHttpClient::requestGet), "Http 404 错误");
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("%2e%2e/received/x"), CHttpClient::requestGet), "Http 404 错误");
}

TEST_F(CourseServerTest, PostUrlEncodedFieldsArriveDecoded)
{
    CHttpClient client;
    // The blank and '&' must be escaped by the form encoding. Otherwise the '&' would split the
    // value into a second field.
    client.AddField("Name", "a b&c");
    client.AddField("School", "\xD6\xD0\xCE\xC4");  // CP936 bytes
    // The long overload; the test expects the value to arrive as the text "42".
    client.AddField("CourseId", 42L);
    client.Request(server.Url("test/echo?SetNodeInfo?CourseId=7").c_str(), CHttpClient::requestPostForm, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has({"method", "POST"}));
    EXPECT_TRUE(has({"command", "SetNodeInfo"}));
    EXPECT_TRUE(has({"param", "CourseId", "7"}));
    EXPECT_TRUE(has({"field", "Name", "a b&c"}));
    EXPECT_TRUE(has({"field", "School", "\xD6\xD0\xCE\xC4"}));
    EXPECT_TRUE(has({"field", "CourseId", "42"}));
    // The echoed body length equals a fresh MakeFormBody(), so the bytes sent are exactly what
    // that builder makes. It can be called after Request only because the fields survive the
    // request.
    EXPECT_TRUE(has({"body-length", std::to_string(client.MakeFormBody().size())}));
    EXPECT_EQ(EchoHeaders(client.GetResponseText())["Content-Type"], "application/x-www-form-urlencoded");
    // Fields survive the request.
    EXPECT_EQ(client.GetFields().size(), 3u);
}

TEST_F(CourseServerTest, MultipartWithAMegabyteFileArrivesByteForByte)
{
    std::string file = RandomBytes(1 << 20, 7);
    // Puts CRLF-and-dash runs at offset 1000 that look like multipart delimiter lines. The upload
    // must still arrive whole, so the server's parsing has to rely on the full boundary and not on
    // these bytes.
    file.replace(1000, 8, "\r\n--\r\n--");  // delimiter-like bytes inside the data
    CHttpClient client;
    client.AddField("CourseId", 7L);
    // An empty file name, which the echo line reports as the third field "".
    client.AddFileField("NodeInfo", reinterpret_cast<const std::uint8_t*>(file.data()),
                        static_cast<std::uint32_t>(file.size()), "");
    client.AddField("Tail", "last");
    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestPostMultipart, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has({"field", "CourseId", "7"}));
    // The size and MD5 in the echo line, plus the server's stored copy checked next, prove a
    // byte-exact arrival.
    EXPECT_TRUE(has({"file", "NodeInfo", "", std::to_string(file.size()), MD5HexOfBytes(file)}));
    EXPECT_TRUE(has({"field", "Tail", "last"}));
    EXPECT_EQ(server.ReceivedFile("NodeInfo"), file);
    const std::string contentType = EchoHeaders(client.GetResponseText())["Content-Type"];
    // rfind at position 0 is a prefix test. Together with the length check below, it requires the
    // boundary to be exactly 33 characters and to begin with this run of dashes.
    EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=-----------------", 0), 0u) << contentType;
    EXPECT_EQ(contentType.size(), std::string("multipart/form-data; boundary=").size() + 33);
}

TEST_F(CourseServerTest, FileFieldSentFromItsPathArrivesByteForByte)
{
    const std::string file = RandomBytes(3 << 20, 11);
    server.WriteWwwFile("upload.bin", file);
    CHttpClient client;
    client.AddField("CourseId", 7L);
    // The file is read from disk by its path, a 3 MiB file. The name sent, "lecture.wmv", is given
    // apart from the path's own name "upload.bin", and the echo must show the given one.
    client.AddFileFieldFromPath("Video", server.DataDir() / "www" / "upload.bin", "lecture.wmv");
    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestPostMultipart, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::vector<std::string>{"file", "Video", "lecture.wmv", std::to_string(file.size()),
                                                 MD5HexOfBytes(file)}),
              lines.end());
    EXPECT_EQ(server.ReceivedFile("Video"), file);
}

TEST_F(CourseServerTest, HeadReturnsTheContentLength)
{
    server.WriteWwwFile("big.bin", std::string(123456, 'x'));
    CHttpClient client;
    // HEAD returns the announced Content-Length, 123456, while storing no body.
    EXPECT_EQ(client.Request(server.Url("big.bin").c_str(), CHttpClient::requestHead, kAgent), 123456u);
    EXPECT_TRUE(client.GetResponseText().empty());
    // The status of HEAD is checked too.
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("missing.bin"), CHttpClient::requestHead), "Http 404 错误");
}

TEST_F(CourseServerTest, HeadOfAFileOver4GiBIsRefusedNotWrapped)
{
    // A sparse file: its length is announced, none of it is read.
    server.WriteWwwFile("huge.bin", "");
    // resize_file extends the empty file to 2^32 + 5 = 4294967301 bytes without writing data. A
    // 32-bit count would wrap this to 5, so the test requires a failure whose message carries the
    // full 64-bit value.
    std::filesystem::resize_file(server.DataDir() / "www" / "huge.bin", (std::uint64_t{1} << 32) + 5);
    CHttpClient client;
    const std::string message = ExpectHttpFailure(client, server.Url("huge.bin"), CHttpClient::requestHead);
    EXPECT_NE(message.find("4294967301"), std::string::npos) << message;
}

TEST_F(CourseServerTest, StatusOutside200To399Throws)
{
    CHttpClient client;
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("nothing/here.htm"), CHttpClient::requestGet), "Http 404 错误");
    // The body of the 404 reply is kept after the throw.
    EXPECT_EQ(client.GetResponseText(), "not found");  // what was read stays readable
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=500"), CHttpClient::requestGet), "Http 500 错误");
    // POST form with no fields added still gets its status checked.
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=400"), CHttpClient::requestPostForm),
              "Http 400 错误");
    // A 302 is inside the accepted 200–399 range and is not followed. Request returns the 10 bytes
    // of "status 302".
    EXPECT_EQ(client.Request(server.Url("test/status?code=302").c_str(), CHttpClient::requestGet, kAgent), 10u);
    EXPECT_EQ(client.GetResponseText(), "status 302");
    EXPECT_EQ(client.Request(server.Url("test/status?code=200").c_str(), CHttpClient::requestGet, kAgent), 10u);
}

TEST_F(CourseServerTest, ReplyStatusLinesStandInTheRawHeaders)
{
    CHttpClient client;
    client.Request(server.Url("test/reply?op=GetCourseList&ok=0&code=17&body=x").c_str(), CHttpClient::requestGet,
                   kAgent);
    const std::string headers = client.GetResponseHeaders();
    // The server places these lines inside the header block. GetResponseHeaders returns the raw
    // text, with its CRLF separators, that these checks search.
    EXPECT_NE(headers.find("\r\nOperation Type: GetCourseList\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nSuccessful: 0\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nError Code: 17\r\n"), std::string::npos);
    EXPECT_EQ(client.GetResponseText(), "x");
}

TEST_F(CourseServerTest, HeadersLongerThan1023BytesFailTheRequest)
{
    CHttpClient client;
    // A header block of about 500 bytes is accepted; one of 1100 must fail with a message naming
    // the 1023 limit.
    EXPECT_EQ(client.Request(server.Url("test/headers?size=500").c_str(), CHttpClient::requestGet, kAgent), 6u);
    const std::string message = ExpectHttpFailure(client, server.Url("test/headers?size=1100"), CHttpClient::requestGet);
    EXPECT_NE(message.find("1023"), std::string::npos) << message;
}

TEST_F(CourseServerTest, StalledServerFailsWithinTheLimit)
{
    CHttpClient client;
    // The second limit, 2, is the number the stall message is expected to carry for both the stall
    // before the head and the stall in the body.
    client.SetTimeLimits(5, 2);
    for (const char* mode : {"stall", "stall-body"}) {
        server.Misbehave(mode);
        const std::string message = ExpectHttpFailure(client, server.Url("test/status?code=200"),
                                                      CHttpClient::requestGet);
        EXPECT_NE(message.find("2秒没有传送数据"), std::string::npos) << mode << ": " << message;
        // The request path must stay out of the user-facing message.
        EXPECT_EQ(message.find("test/status"), std::string::npos) << "the query stays out of messages";
    }
}

TEST_F(CourseServerTest, ACancelEndsAStalledRequestBeforeItsLimit)
{
    CHttpClient client;
    client.SetTimeLimits(5, 8);
    // The cancel comes once the request has stood a while (the server holds it by then).
    std::optional<std::chrono::steady_clock::time_point> first;
    // The check stores the time of its first call and returns true once more than one second has
    // passed since then. The stall limit of 8 is far above that, so the cancel message, not the
    // stall one, must end each request.
    client.SetCancelCheck([&first] {
        const auto now = std::chrono::steady_clock::now();
        if (!first)
            first = now;
        return now - *first > std::chrono::seconds(1);
    });
    for (const char* mode : {"stall", "stall-body"}) {
        // Clears the start time so each mode gets its own second from its own first check.
        first.reset();
        server.Misbehave(mode);
        const std::string message = ExpectHttpFailure(client, server.Url("test/status?code=200"),
                                                      CHttpClient::requestGet);
        EXPECT_NE(message.find("请求已取消"), std::string::npos) << mode << ": " << message;
    }
    server.Misbehave("none");
    // An empty std::function removes the check. The last request shows the same client works
    // normally after two cancelled requests.
    client.SetCancelCheck({});
    EXPECT_NO_THROW(client.Request(server.Url("test/status?code=200").c_str(), CHttpClient::requestGet, kAgent));
}

TEST_F(CourseServerTest, ShortReplyAndBadContentLengthFail)
{
    server.WriteWwwFile("f.bin", std::string(4096, 'f'));
    CHttpClient client;
    client.SetTimeLimits(5, 5);
    // No words of the suite's own fit a reply cut short: libcurl's follow the endpoint, without the
    // path and query, which may carry request values.
    const std::string url = server.Url("f.bin?user=teacher");
    // The expected start is the Chinese text, the host and port, then a full-width opening
    // bracket. Only the endpoint appears, never the path or query, so the "teacher" value cannot
    // leak into the message.
    const std::string opening = "与服务器通讯失败：127.0.0.1:" + std::to_string(server.Port()) + "（";
    for (const char* mode : {"short", "bad-length"}) {
        server.Misbehave(mode);
        const std::string message = ExpectHttpFailure(client, url, CHttpClient::requestGet);
        EXPECT_EQ(message.rfind(opening, 0), 0u) << mode << ": " << message;
        // The message must be longer than the opening plus the closing bracket and end with it, so
        // the library's text between the brackets is not empty.
        EXPECT_TRUE(message.size() > opening.size() + std::string("）").size() && message.ends_with("）"))
            << mode << ": " << message;
        EXPECT_EQ(message.find("f.bin"), std::string::npos) << mode << ": " << message;
        EXPECT_EQ(message.find("teacher"), std::string::npos) << mode << ": " << message;
    }
    // After both faults, the same client still fetches all 4096 bytes, so no broken state is left
    // behind.
    EXPECT_EQ(client.Request(server.Url("f.bin").c_str(), CHttpClient::requestGet, kAgent), 4096u);
}

TEST_F(CourseServerTest, AFailureTellsALostConnectionFromARefusedReply)
{
    // A caller asks again after a connection was lost, never after a reply it refused: that one
    // would only come again.
    server.WriteWwwFile("f.bin", std::string(4096, 'f'));
    CHttpClient client;
    // Stall limit 1 s and body limit 1 MiB; these are the "1秒" and 1048576 expected in the words
    // column.
    client.SetTimeLimits(5, 1);
    client.SetMaxBodyBytes(1 << 20);
    // connectionLost is true only for cuts and stalls, where asking again may work. It is false
    // for replies the client read and then refused: error statuses, oversize bodies and an
    // unreadable length.
    const struct {
        const char* name;
        const char* misbehave;  // the server's fault, or nullptr
        const char* page;
        bool connectionLost;
        const char* words;
    } cases[] = {
        {"cut short", "short", "f.bin", true, "与服务器通讯失败"},
        {"shorter than announced", "bad-length", "f.bin", true, "与服务器通讯失败"},
        {"stalled before the head", "stall", "f.bin", true, "1秒没有传送数据"},
        {"stalled in the body", "stall-body", "f.bin", true, "1秒没有传送数据"},
        {"error status", nullptr, "missing.bin", false, "Http 404 错误"},
        {"server error", "server-error", "f.bin", false, "Http 500 错误"},
        {"10 GiB announced", "too-large", "f.bin", false, "服务器应答超过1048576字节"},
        {"endless", "endless", "f.bin", false, "服务器应答超过1048576字节"},
        {"endless chunks", "chunked", "f.bin", false, "服务器应答超过1048576字节"},
        {"unreadable length", nullptr, "test/huge-length", false, "无法处理"},
    };
    for (const auto& c : cases) {
        if (c.misbehave)
            server.Misbehave(c.misbehave);
        const std::string url = server.Url(c.page);
        try {
            client.Request(url.c_str(), CHttpClient::requestGet, kAgent);
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CHttpClientException& error) {
            EXPECT_EQ(error.IsConnectionFailure(), c.connectionLost) << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << c.name << ": " << error.what();
        }
    }
}

TEST_F(CourseServerTest, ProxyPasswordPromptDeclinedReturnsZero)
{
    CHttpClient client;
    // With no prompt set, a 407 ends the request with 0 and no exception.
    EXPECT_EQ(client.Request(server.Url("test/status?code=407").c_str(), CHttpClient::requestGet, kAgent), 0u);

    int asked = 0;
    client.SetProxyPrompt([&asked](const std::string&, CHttpClient::ProxyCredentials&) {
        ++asked;
        return false;
    });
    // The prompt is asked once, and a refusal also gives 0.
    EXPECT_EQ(client.Request(server.Url("test/status?code=407").c_str(), CHttpClient::requestGet, kAgent), 0u);
    EXPECT_EQ(asked, 1);

    // An accepted prompt sends once more; a second 407 is then an error.
    client.SetProxyPrompt([&asked](const std::string&, CHttpClient::ProxyCredentials& credentials) {
        ++asked;
        credentials.user = "u";
        credentials.password = "p";
        return true;
    });
    // An accepted prompt resends once. The second 407 throws, and asked only reaches 2, so the
    // prompt is not called again for the same request.
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=407"), CHttpClient::requestGet), "Http 407 错误");
    EXPECT_EQ(asked, 2);
}

TEST_F(CourseServerTest, ClientsOnSeveralThreadsWorkAtOnce)
{
    const std::string file = RandomBytes(300000, 3);
    server.WriteWwwFile("t.bin", file);
    std::vector<std::thread> threads;
    std::vector<std::string> bodies(4);
    // Each thread owns its own client and makes five requests one after another. bodies[i] gives
    // each thread its own element, and join() comes before any read.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            CHttpClient client;
            for (int n = 0; n < 5; ++n)
                client.Request(server.Url("t.bin").c_str(), CHttpClient::requestGet, kAgent);
            bodies[i] = client.GetResponseText();
        });
    for (auto& t : threads)
        t.join();
    for (const auto& body : bodies)
        EXPECT_EQ(body, file);
}

TEST_F(CourseServerTest, BodyInMemoryStopsAtTheLimit)
{
    CHttpClient client;
    client.SetMaxBodyBytes(1 << 20);
    // An endless body (no Content-Length) ends at the limit instead of filling the memory.
    const std::string message = ExpectHttpFailure(client, server.Url("test/endless"), CHttpClient::requestGet);
    // The message names the limit and the endpoint but not the path. The held body never exceeds
    // the 1 MiB limit.
    EXPECT_NE(message.find("1048576"), std::string::npos) << message;
    EXPECT_NE(message.find("127.0.0.1:" + std::to_string(server.Port())), std::string::npos) << message;
    EXPECT_EQ(message.find("test/endless"), std::string::npos) << message;
    EXPECT_LE(client.GetResponseBody().Length(), std::size_t{1} << 20);

    // An announced length is held against the limit; a body of exactly the limit passes.
    server.WriteWwwFile("k.bin", std::string(2000, 'k'));
    // The limit is inclusive: 1999 bytes rejects the announced 2000-byte body, and 2000 accepts
    // it.
    client.SetMaxBodyBytes(1999);
    ExpectHttpFailure(client, server.Url("k.bin"), CHttpClient::requestGet);
    client.SetMaxBodyBytes(2000);
    EXPECT_EQ(client.Request(server.Url("k.bin").c_str(), CHttpClient::requestGet, kAgent), 2000u);

    // A request with a smaller limit lets go of what the endless body held.
    client.SetMaxBodyBytes(1 << 20);
    ExpectHttpFailure(client, server.Url("test/endless"), CHttpClient::requestGet);
    // The endless body left a buffer larger than 4096 bytes. The next request, under a 4096-byte
    // limit, must shrink the capacity to at most that limit, not just reuse the buffer.
    EXPECT_GT(client.GetResponseBody().Capacity(), std::size_t{4096});
    client.SetMaxBodyBytes(4096);
    EXPECT_EQ(client.Request(server.Url("k.bin").c_str(), CHttpClient::requestGet, kAgent), 2000u);
    EXPECT_LE(client.GetResponseBody().Capacity(), std::size_t{4096});
}

TEST_F(CourseServerTest, ContentLengthTooLargeToHoldFails)
{
    CHttpClient client;
    for (const auto type : {CHttpClient::requestGet, CHttpClient::requestHead}) {
        const std::string message = ExpectHttpFailure(client, server.Url("test/huge-length"), type);
        // Twenty nines is about 1e20, beyond the 64-bit unsigned maximum of about 1.8e19. Both GET
        // and HEAD must fail and quote the value as it was announced.
        EXPECT_NE(message.find("99999999999999999999"), std::string::npos) << message;
    }
}

TEST_F(CourseServerTest, OverallDeadlineEndsABodyThatNeverStalls)
{
    CHttpClient client;
    client.SetTimeLimits(5, 5);
    client.SetTotalTimeLimit(1);
    // 1000 bytes, one every 50 ms: each gap is far below the stall limit, the whole far above 1 s.
    const std::string message = ExpectHttpFailure(client, server.Url("test/trickle?bytes=1000&every=50"),
                                                  CHttpClient::requestGet);
    EXPECT_NE(message.find("1秒内没有完成"), std::string::npos) << message;
    EXPECT_EQ(message.find("trickle"), std::string::npos) << "the query stays out of messages: " << message;
    // A trickle within the deadline is whole.
    EXPECT_EQ(client.Request(server.Url("test/trickle?bytes=3&every=10").c_str(), CHttpClient::requestGet, kAgent), 3u);
    EXPECT_EQ(client.GetResponseText(), "ttt");
}

TEST_F(CourseServerTest, ARequestWithABodyGetsTimeForItOnTopOfTheDeadline)
{
    CHttpClient client;
    client.SetTimeLimits(5, 5);
    client.SetTotalTimeLimit(1);
    // The expected messages show the deadline growing with the bytes sent. Over 5000 bytes gives 1
    // s + 5 s, which covers the roughly 3 s reply (30 bytes, 100 ms apart). The small body's
    // message names 2 s.
    client.SetUploadFloorRate(1000);
    // A reply of about 3 s: past the deadline without a body, within it with 5000 bytes sent
    // (1 s + 5 s), past it again with 100 bytes (1 s + 1 s).
    const std::string url = server.Url("test/trickle?bytes=30&every=100");
    const std::string message = ExpectHttpFailure(client, url, CHttpClient::requestGet);
    EXPECT_NE(message.find("1秒内没有完成"), std::string::npos) << message;

    const std::string large(5000, 'u');
    client.AddFileField("Video", reinterpret_cast<const std::uint8_t*>(large.data()),
                        static_cast<std::uint32_t>(large.size()), "a.wmv");
    // The multipart body is larger than the 5000 raw file bytes, so any extension based on the
    // whole body is at least 5 s.
    ASSERT_GT(client.MakeMultipartBody(client.MakeBoundary()).size(), large.size());
    EXPECT_EQ(client.Request(url.c_str(), CHttpClient::requestPostMultipart, kAgent), 30u);

    // Removes the 5000-byte file field, so only the 100-byte note is sent in both request types.
    client.ClearFields();
    client.AddField("note", std::string(100, 'n'));
    for (const auto type : {CHttpClient::requestPostForm, CHttpClient::requestPostMultipart}) {
        const std::string small = ExpectHttpFailure(client, url, type);
        EXPECT_NE(small.find("2秒内没有完成"), std::string::npos) << small;
    }
}

TEST_F(CourseServerTest, RequestToFileStreamsTheBodyPastTheMemoryLimit)
{
    const std::string file = RandomBytes(3 << 20, 7);
    server.WriteWwwFile("Down/big.bin", file);
    CTempFolder temp;
    CHttpClient client;
    // A 1000-byte memory limit, yet the 3 MiB file arrives whole on disk. The in-memory body stays
    // empty, and only the target sits in the folder, so no helper file remains.
    client.SetMaxBodyBytes(1000);
    const auto length = client.RequestToFile(server.Url("Down/big.bin").c_str(), CHttpClient::requestGet, kAgent,
                                             temp / "big.bin");
    ASSERT_TRUE(length.has_value());
    EXPECT_EQ(*length, file.size());
    EXPECT_EQ(ReadFile(temp / "big.bin"), file);
    EXPECT_EQ(client.GetResponseBody().Length(), 0u);
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"big.bin"});
}

TEST_F(CourseServerTest, RequestToFileFailuresLeaveNoPartialFileAndKeepAnOldOne)
{
    server.WriteWwwFile("f.bin", std::string(4096, 'f'));
    CTempFolder temp;
    temp.Write("old.bin", "old");
    CHttpClient client;
    client.SetTimeLimits(5, 5);
    client.SetTotalTimeLimit(1);
    const struct {
        const char* name;
        const char* misbehave;  // fault of the server, or nullptr
        const char* page;
    } cases[] = {
        {"error status", nullptr, "missing.bin"},
        {"cut short", "short", "f.bin"},
        {"longer Content-Length than body", "bad-length", "f.bin"},
        {"unreadable Content-Length", nullptr, "test/huge-length"},
        {"deadline", nullptr, "test/endless"},
    };
    for (const auto& c : cases) {
        if (c.misbehave)
            server.Misbehave(c.misbehave, 2);
        const std::string url = server.Url(c.page);
        // Each fault is tried against a new target and against the existing old.bin. Afterwards
        // new.bin must not exist, and old.bin must still hold "old".
        for (const char* target : {"new.bin", "old.bin"})
            FailureOf([&] { client.RequestToFile(url.c_str(), CHttpClient::requestGet, kAgent, temp / target); }, url);
        EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"old.bin"}) << c.name;
        EXPECT_TRUE(temp.Read("old.bin") == "old") << c.name;
    }
    // The body of an error reply stays readable, as after Request.
    const std::string missing = server.Url("missing.bin");
    FailureOf([&] { client.RequestToFile(missing.c_str(), CHttpClient::requestGet, kAgent, temp / "x.bin"); }, missing);
    // As after Request, the error reply's body is readable even though the file target received
    // nothing.
    EXPECT_EQ(client.GetResponseText(), "not found");

    // A declined proxy prompt writes nothing.
    const std::string proxied = server.Url("test/status?code=407");
    // No prompt is set on this client, so the 407 returns an empty result and writes nothing to
    // old.bin.
    EXPECT_FALSE(client.RequestToFile(proxied.c_str(), CHttpClient::requestGet, kAgent, temp / "old.bin"));
    EXPECT_EQ(temp.Read("old.bin"), "old");
    EXPECT_EQ(FolderNames(temp.Path()), std::vector<std::string>{"old.bin"});
}

TEST(HttpClientFailureTest, AServerNobodyAnswersIsNamedInChineseAndTheLibrarysWordsAreKeptApart)
{
    // A port just released by the kernel has no listener: the connect is refused at once.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 (address is zero-initialized) makes the kernel pick a free port, and
    // getsockname reads it back. The socket is closed without listen, so nothing accepts on that
    // port.
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(probe);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/ISAPI/Login.dll";
    const std::string endpoint = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    // The user's text has the suite's words and the endpoint only; libcurl's are for the log.
    const struct {
        std::string url, message;
    } cases[] = {
        {url, "无法连接服务器：" + endpoint},
        {"http://no-such-host.invalid/ISAPI/Login.dll", "找不到服务器：no-such-host.invalid:80"},
    };
    for (const auto& c : cases) {
        CHttpClient client;
        try {
            client.Request(c.url.c_str(), CHttpClient::requestGet, kAgent);
            ADD_FAILURE() << "no failure for " << c.url;
        } catch (const CHttpClientException& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_TRUE(error.IsConnectionFailure()) << c.url;
            EXPECT_FALSE(error.LibraryText().empty()) << c.url;
            // The library's text must be present but must not appear inside what(). The user's
            // message and the log text stay separate.
            EXPECT_EQ(std::string(error.what()).find(error.LibraryText()), std::string::npos) << error.what();
        }
    }
}
