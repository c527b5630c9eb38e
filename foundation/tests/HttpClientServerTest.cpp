// ctest-labels: courseserver
#include "foundation/HttpClient.h"
#include "foundation/MD5Digest.h"
#include "support/CourseServer.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <thread>

using namespace Tamrovel;
using namespace Tamrovel::Net;
using Tamrovel::Testing::CourseServerTest;

namespace {

constexpr const char* kAgent = "TamrovelAgent";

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

std::map<std::string, std::string> EchoHeaders(const std::string& body)
{
    std::map<std::string, std::string> headers;
    for (const auto& line : EchoLines(body))
        if (line.size() == 3 && line[0] == "header")
            headers[line[1]] = line[2];
    return headers;
}

std::string ExpectHttpFailure(CHttpClient& client, const std::string& url, CHttpClient::RequestType type)
{
    try {
        client.Request(url.c_str(), type, kAgent);
    } catch (const CHttpClientException& error) {
        return error.what();
    }
    ADD_FAILURE() << "no CHttpClientException for " << url;
    return {};
}

}  // namespace

TEST_F(CourseServerTest, GetWithARangeReturnsThoseBytes)
{
    const std::string file = RandomBytes(1000, 1);
    server.WriteWwwFile("Down/data.bin", file);
    CHttpClient client;
    EXPECT_EQ(client.Request(server.Url("Down/data.bin").c_str(), CHttpClient::requestGet, kAgent, 100, 50), 50u);
    EXPECT_EQ(client.GetResponseText(), file.substr(100, 50));
    EXPECT_EQ(client.GetStatusCode(), 206);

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
    EXPECT_EQ(headers["Range"], "bytes=100-149");

    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestGet, kAgent, 100, 0);
    EXPECT_EQ(EchoHeaders(client.GetResponseText()).count("Range"), 0u);
}

TEST_F(CourseServerTest, IsapiQueryReachesThePageAndPathsStayInTheDataFolder)
{
    CHttpClient client;
    client.Request(server.Url("test/echo?GetCourseList?Province=3&SchoolName=a%20b").c_str(), CHttpClient::requestGet,
                   kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has({"command", "GetCourseList"}));
    EXPECT_TRUE(has({"param", "Province", "3"}));
    EXPECT_TRUE(has({"param", "SchoolName", "a b"}));

    // Values the course client inserts as they stand: blanks, CP936 bytes, "#".
    client.Request(server.Url("test/echo?GetCourseList?Province=3&SchoolName=\xB1\xB1\xBE\xA9 No.1#2").c_str(),
                   CHttpClient::requestGet, kAgent);
    const auto raw = EchoLines(client.GetResponseText());
    EXPECT_NE(std::find(raw.begin(), raw.end(), std::vector<std::string>{"param", "SchoolName", "\xB1\xB1\xBE\xA9 No.1#2"}),
              raw.end());

    server.WriteWwwFile("inside.txt", "in");
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("sub/../inside.txt"), CHttpClient::requestGet), "Http 404 错误");
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("%2e%2e/received/x"), CHttpClient::requestGet), "Http 404 错误");
}

TEST_F(CourseServerTest, PostUrlEncodedFieldsArriveDecoded)
{
    CHttpClient client;
    client.AddField("Name", "a b&c");
    client.AddField("School", "\xD6\xD0\xCE\xC4");  // CP936 bytes
    client.AddField("CourseId", 42L);
    client.Request(server.Url("test/echo?SetNodeInfo?CourseId=7").c_str(), CHttpClient::requestPostForm, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has({"method", "POST"}));
    EXPECT_TRUE(has({"command", "SetNodeInfo"}));
    EXPECT_TRUE(has({"param", "CourseId", "7"}));
    EXPECT_TRUE(has({"field", "Name", "a b&c"}));
    EXPECT_TRUE(has({"field", "School", "\xD6\xD0\xCE\xC4"}));
    EXPECT_TRUE(has({"field", "CourseId", "42"}));
    EXPECT_TRUE(has({"body-length", std::to_string(client.MakeFormBody().size())}));
    EXPECT_EQ(EchoHeaders(client.GetResponseText())["Content-Type"], "application/x-www-form-urlencoded");
    // Fields survive the request.
    EXPECT_EQ(client.GetFields().size(), 3u);
}

TEST_F(CourseServerTest, MultipartWithAMegabyteFileArrivesByteForByte)
{
    std::string file = RandomBytes(1 << 20, 7);
    file.replace(1000, 8, "\r\n--\r\n--");  // delimiter-like bytes inside the data
    CHttpClient client;
    client.AddField("CourseId", 7L);
    client.AddFileField("NodeInfo", reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<std::uint32_t>(file.size()),
                        "");
    client.AddField("Tail", "last");
    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestPostMultipart, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    auto has = [&lines](std::vector<std::string> line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has({"field", "CourseId", "7"}));
    EXPECT_TRUE(has({"file", "NodeInfo", "", std::to_string(file.size()), MD5HexOfBytes(file)}));
    EXPECT_TRUE(has({"field", "Tail", "last"}));
    EXPECT_EQ(server.ReceivedFile("NodeInfo"), file);
    const std::string contentType = EchoHeaders(client.GetResponseText())["Content-Type"];
    EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=-----------------", 0), 0u) << contentType;
    EXPECT_EQ(contentType.size(), std::string("multipart/form-data; boundary=").size() + 33);
}

TEST_F(CourseServerTest, FileFieldSentFromItsPathArrivesByteForByte)
{
    const std::string file = RandomBytes(3 << 20, 11);
    server.WriteWwwFile("upload.bin", file);
    CHttpClient client;
    client.AddField("CourseId", 7L);
    client.AddFileFieldFromPath("Video", server.DataDir() / "www" / "upload.bin", "lecture.wmv");
    client.Request(server.Url("test/echo").c_str(), CHttpClient::requestPostMultipart, kAgent);
    const auto lines = EchoLines(client.GetResponseText());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::vector<std::string>{"file", "Video", "lecture.wmv", std::to_string(file.size()), MD5HexOfBytes(file)}),
              lines.end());
    EXPECT_EQ(server.ReceivedFile("Video"), file);
}

TEST_F(CourseServerTest, HeadReturnsTheContentLength)
{
    server.WriteWwwFile("big.bin", std::string(123456, 'x'));
    CHttpClient client;
    EXPECT_EQ(client.Request(server.Url("big.bin").c_str(), CHttpClient::requestHead, kAgent), 123456u);
    EXPECT_TRUE(client.GetResponseText().empty());
    // The status of HEAD is checked too.
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("missing.bin"), CHttpClient::requestHead), "Http 404 错误");
}

TEST_F(CourseServerTest, HeadOfAFileOver4GiBIsRefusedNotWrapped)
{
    // A sparse file: its length is announced, none of it is read.
    server.WriteWwwFile("huge.bin", "");
    std::filesystem::resize_file(server.DataDir() / "www" / "huge.bin", (std::uint64_t{1} << 32) + 5);
    CHttpClient client;
    const std::string message = ExpectHttpFailure(client, server.Url("huge.bin"), CHttpClient::requestHead);
    EXPECT_NE(message.find("4294967301"), std::string::npos) << message;
}

TEST_F(CourseServerTest, StatusOutside200To399Throws)
{
    CHttpClient client;
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("nothing/here.htm"), CHttpClient::requestGet), "Http 404 错误");
    EXPECT_EQ(client.GetResponseText(), "not found");  // what was read stays readable
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=500"), CHttpClient::requestGet), "Http 500 错误");
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=400"), CHttpClient::requestPostForm), "Http 400 错误");
    EXPECT_EQ(client.Request(server.Url("test/status?code=302").c_str(), CHttpClient::requestGet, kAgent), 10u);
    EXPECT_EQ(client.GetResponseText(), "status 302");
    EXPECT_EQ(client.Request(server.Url("test/status?code=200").c_str(), CHttpClient::requestGet, kAgent), 10u);
}

TEST_F(CourseServerTest, ReplyStatusLinesStandInTheRawHeaders)
{
    CHttpClient client;
    client.Request(server.Url("test/reply?op=GetCourseList&ok=0&code=17&body=x").c_str(), CHttpClient::requestGet, kAgent);
    const std::string headers = client.GetResponseHeaders();
    EXPECT_NE(headers.find("\r\nOperation Type: GetCourseList\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("\r\nSuccessful: 0\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nError Code: 17\r\n"), std::string::npos);
    EXPECT_EQ(client.GetResponseText(), "x");
}

TEST_F(CourseServerTest, HeadersLongerThan1023BytesFailTheRequest)
{
    CHttpClient client;
    EXPECT_EQ(client.Request(server.Url("test/headers?size=500").c_str(), CHttpClient::requestGet, kAgent), 6u);
    const std::string message = ExpectHttpFailure(client, server.Url("test/headers?size=1100"), CHttpClient::requestGet);
    EXPECT_NE(message.find("1023"), std::string::npos) << message;
}

TEST_F(CourseServerTest, StalledServerFailsWithinTheLimit)
{
    CHttpClient client;
    client.SetTimeLimits(5, 2);
    for (const char* mode : {"stall", "stall-body"}) {
        server.Misbehave(mode);
        const std::string message = ExpectHttpFailure(client, server.Url("test/status?code=200"), CHttpClient::requestGet);
        EXPECT_NE(message.find("2秒没有传送数据"), std::string::npos) << mode << ": " << message;
        EXPECT_EQ(message.find("test/status"), std::string::npos) << "the query stays out of messages";
    }
}

TEST_F(CourseServerTest, ShortReplyAndBadContentLengthFail)
{
    server.WriteWwwFile("f.bin", std::string(4096, 'f'));
    CHttpClient client;
    client.SetTimeLimits(5, 5);
    for (const char* mode : {"short", "bad-length"}) {
        server.Misbehave(mode);
        ExpectHttpFailure(client, server.Url("f.bin"), CHttpClient::requestGet);
    }
    EXPECT_EQ(client.Request(server.Url("f.bin").c_str(), CHttpClient::requestGet, kAgent), 4096u);
}

TEST_F(CourseServerTest, ProxyPasswordPromptDeclinedReturnsZero)
{
    CHttpClient client;
    EXPECT_EQ(client.Request(server.Url("test/status?code=407").c_str(), CHttpClient::requestGet, kAgent), 0u);

    int asked = 0;
    client.SetProxyPrompt([&asked](const std::string&, CHttpClient::ProxyCredentials&) {
        ++asked;
        return false;
    });
    EXPECT_EQ(client.Request(server.Url("test/status?code=407").c_str(), CHttpClient::requestGet, kAgent), 0u);
    EXPECT_EQ(asked, 1);

    // An accepted prompt sends once more; a second 407 is then an error.
    client.SetProxyPrompt([&asked](const std::string&, CHttpClient::ProxyCredentials& credentials) {
        ++asked;
        credentials.user = "u";
        credentials.password = "p";
        return true;
    });
    EXPECT_EQ(ExpectHttpFailure(client, server.Url("test/status?code=407"), CHttpClient::requestGet), "Http 407 错误");
    EXPECT_EQ(asked, 2);
}

TEST_F(CourseServerTest, ClientsOnSeveralThreadsWorkAtOnce)
{
    const std::string file = RandomBytes(300000, 3);
    server.WriteWwwFile("t.bin", file);
    std::vector<std::thread> threads;
    std::vector<std::string> bodies(4);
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
