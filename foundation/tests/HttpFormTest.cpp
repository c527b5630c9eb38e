/*
 * Checks the URL encoders and the HTTP client by comparing their output with exact expected text.
 * The encoding tests escape and decode query values, paths, request URLs and file URLs. The
 * CHttpClient tests check the form and multipart bodies built from fields kept in the order they
 * were added, status codes read from raw headers, and the exception type raised for each kind of
 * request failure. Loopback sockets, either closed or left without an accept, produce a refused or
 * an unanswered connect with no outside server. The last two tests cover how CByteBuffer grows and
 * copies.
 */
#include "foundation/ByteBuffer.h"
#include "foundation/HttpClient.h"
#include "foundation/UrlEncoding.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace Tamrovel;
using namespace Tamrovel::Net;

// UrlEncode writes every byte other than an ASCII letter or digit as %XX with uppercase hex,
// except that space, tab, LF, CR, VT and FF each become '+'.
TEST(HttpForm, UrlEncodeKeepsLettersAndDigitsOnly)
{
    EXPECT_EQ(CHttpClient::UrlEncode("a b&c"), "a+b%26c");
    EXPECT_EQ(CHttpClient::UrlEncode("\xD6\xD0"), "%D6%D0");  // one GBK character, two escapes
    EXPECT_EQ(CHttpClient::UrlEncode("x\ty\nz\r\v\f"), "x+y+z+++");
    // Even '-', '_', '.' and '~', which the path encoder keeps, are escaped here.
    EXPECT_EQ(CHttpClient::UrlEncode("-_.~=%"), "%2D%5F%2E%7E%3D%25");
    // A null pointer gives an empty string rather than failing.
    EXPECT_EQ(CHttpClient::UrlEncode(static_cast<const char*>(nullptr)), "");
}

// One input goes through four encoders, and the results show what each one keeps. The query form
// keeps only letters and digits and writes space as '+'. The path form also keeps '/', '-', '_',
// '.' and '~' and writes space as %20. The request-URL form keeps delimiters and an existing '%',
// but escapes space, '#', bytes from 0x7F up, and NUL. EscapeUrlCharacters escapes only the
// characters it is given.
TEST(UrlEncoding, EachPurposeKeepsItsOwnCharacters)
{
    // The NUL is appended as a char because constructing std::string from the literal would stop
    // at it.
    const std::string text = std::string("a/b c#%'\"-_.~+?&=\xD6\xD0\x7F") + '\0' + "z";
    EXPECT_EQ(EncodeQueryValue(text), "a%2Fb+c%23%25%27%22%2D%5F%2E%7E%2B%3F%26%3D%D6%D0%7F%00z");
    EXPECT_EQ(EncodeUrlPath(text), "a/b%20c%23%25%27%22-_.~%2B%3F%26%3D%D6%D0%7F%00z");
    EXPECT_EQ(EscapeRequestUrl(text), "a/b%20c%23%'\"-_.~+?&=%D6%D0%7F%00z");
    EXPECT_EQ(EscapeUrlCharacters(text, "'\"%#"), "a/b c%23%25%27%22-_.~+?&=\xD6\xD0\x7F" + std::string(1, '\0') + "z");
}

TEST(UrlEncoding, DecodeUndoesEveryEncoding)
{
    const std::string text = std::string("a/b c#%'\"-_.~+?&=\xD6\xD0") + '\0' + "z";
    // The flag tells DecodeUrl whether '+' means space: true for the query encoding, false for the
    // path encoding, which escapes a literal '+' as %2B.
    EXPECT_EQ(DecodeUrl(EncodeQueryValue(text), true), text);
    EXPECT_EQ(DecodeUrl(EncodeUrlPath(text), false), text);
    // A '%' followed by fewer than two characters is copied as it is.
    EXPECT_EQ(DecodeUrl("a+b%2", true), "a b%2");  // a cut escape stays
    // With the flag false, '+' stays. "%zz" is not hex and is kept. Lowercase hex is accepted, so
    // "%4a" decodes to 'J'.
    EXPECT_EQ(DecodeUrl("a+b%zz%4a", false), "a+b%zzJ");
    // The strict form takes an address whole or not at all.
    EXPECT_EQ(DecodeUrlStrict("a+b%2F%e8%ae%b2"), "a+b/\xE8\xAE\xB2");
    // Any '%' that lacks two hex digits makes DecodeUrlStrict return nullopt instead of partial
    // text.
    for (const char* broken : {"a%2", "a%", "%zz", "a%4g"})
        EXPECT_EQ(DecodeUrlStrict(broken), std::nullopt) << broken;
}

TEST(UrlEncoding, FileUrlsRoundTripWithOneEncodingAndKeepCase)
{
    // The path rules apply, so space becomes %20 and '#' becomes %23.
    EXPECT_EQ(PathToFileUrl("/Course/My Page#1.htm"), "file:///Course/My%20Page%231.htm");
    EXPECT_EQ(FileUrlToPath("file:///Course/My%20Page%231.htm"), "/Course/My Page#1.htm");
    // "100%" is encoded once as "100%25" and decoded once, so the '%' survives the round trip.
    EXPECT_EQ(FileUrlToPath(PathToFileUrl("/A/课程 100%.htm")), "/A/课程 100%.htm");
    // The scheme is matched without regard to case, and a "localhost" host is dropped.
    EXPECT_EQ(FileUrlToPath("FILE://localhost/Data/X.htm"), "/Data/X.htm");
    // Any other host is kept as a leading "//host" in the path.
    EXPECT_EQ(FileUrlToPath("file://server/share/a.htm"), "//server/share/a.htm");
    // Text that is not a file URL passes through both functions unchanged.
    EXPECT_EQ(FileUrlToPath("http://Example.com/A.htm"), "http://Example.com/A.htm");
    EXPECT_EQ(PathToFileUrl("http://Example.com/A B.htm"), "http://Example.com/A B.htm");
}

TEST(UrlEncoding, RelativePathsBecomeAbsoluteFileUrls)
{
    // A relative path is resolved against the current working directory before encoding.
    const std::string url = PathToFileUrl("rel/a.htm");
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_EQ(FileUrlToPath(url), (std::filesystem::current_path() / "rel/a.htm").string());
}

TEST(HttpForm, FormBodyKeepsOrderAndLeavesNamesAlone)
{
    CHttpClient client;
    client.AddField("Name", "a b&c");
    client.AddField("CourseId", 42L);
    client.AddField("Neg", -7L);
    const std::uint8_t bytes[] = {1, 2, 3};
    client.AddFileField("File", bytes, 3, "f.bin");
    // Fields appear in the order they were added. Names are written raw and values go through
    // UrlEncode, so -7 becomes "%2D7". A file field contributes only its name with an empty value.
    EXPECT_EQ(client.MakeFormBody(), "Name=a+b%26c&CourseId=42&Neg=%2D7&File=");
    client.ClearFields();
    EXPECT_EQ(client.MakeFormBody(), "");
    EXPECT_TRUE(client.GetFields().empty());
}

TEST(HttpForm, MultipartBodyLayout)
{
    CHttpClient client;
    client.AddField("x", "1");
    const std::string boundary = client.MakeBoundary();
    // Each part is "--boundary" CRLF, then its headers, a blank line, the content and CRLF. The
    // closing line adds "--" after the boundary.
    EXPECT_EQ(client.MakeMultipartBody(boundary), "--" + boundary + "\r\n" +
                                                      "Content-Disposition: form-data; name=\"x\"\r\n"
                                                      "\r\n"
                                                      "1\r\n"
                                                      "--" +
                                                      boundary + "--\r\n");

    const std::uint8_t data[] = {'a', 0, '\r', '\n'};
    client.AddFileField("f", data, 4, "n.xml");
    const std::string body = client.MakeMultipartBody("B");
    // File bytes, including NUL and CR LF, are copied whole. The part header adds a filename
    // attribute and a Content-Length equal to the byte count, 4 here.
    EXPECT_EQ(body, "--B\r\nContent-Disposition: form-data; name=\"x\"\r\n\r\n1\r\n"
                    "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"n.xml\"\r\nContent-Length: 4\r\n\r\n" +
                        std::string("a\0\r\n", 4) + "\r\n--B--\r\n");
}

TEST(HttpForm, FileFieldFromAPathLaysOutLikeOneInMemory)
{
    Testing::CTempFolder folder;
    // The (pointer, 15) constructor keeps the trailing NUL. The embedded CRLF followed by "--" and
    // the NUL would show up any reading that stops at text breaks.
    const std::string bytes = std::string("first\r\n--line\0", 15) + std::string(5000, 'z');
    const auto path = folder.Write("data.bin", bytes);
    CHttpClient fromPath, inMemory;
    fromPath.AddFileFieldFromPath("f", path, "data.bin");
    inMemory.AddFileField("f", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()), "data.bin");
    EXPECT_EQ(fromPath.MakeMultipartBody("B"), inMemory.MakeMultipartBody("B"));
    EXPECT_EQ(fromPath.MakeFormBody(), "f=");
    // A file that cannot be opened is reported when the field is added, not when the body is
    // built.
    EXPECT_THROW(fromPath.AddFileFieldFromPath("g", folder / "missing.bin", "x"), CRunException);
}

TEST(HttpForm, BoundaryIsFifteenHyphensAndSixteenPrintableCharacters)
{
    CHttpClient client;
    // Checked over 50 calls, so a single well-formed value cannot pass the test alone: 15 hyphens
    // plus 16 characters strictly between space and DEL, 31 in all.
    for (int i = 0; i < 50; ++i) {
        const std::string boundary = client.MakeBoundary();
        ASSERT_EQ(boundary.size(), 31u);
        EXPECT_EQ(boundary.substr(0, 15), std::string(15, '-'));
        for (char c : boundary.substr(15))
            EXPECT_TRUE(c > ' ' && c < 127) << boundary;
    }
}

TEST(HttpForm, FieldNamesThatWouldBreakTheLayoutAreRefused)
{
    CHttpClient client;
    // A quote or a CR LF in a name or file name would end the Content-Disposition header early.
    // Each is refused with CRunException, and no field is stored.
    EXPECT_THROW(client.AddField("a\"b", "v"), CRunException);
    EXPECT_THROW(client.AddField("a\r\nb", "v"), CRunException);
    EXPECT_THROW(client.AddFileField("f", nullptr, 0, "x\".txt"), CRunException);
    EXPECT_TRUE(client.GetFields().empty());
}

TEST(HttpForm, StatusCodeOfRawHeaders)
{
    // The code is the number after the first space of the first line. 400 is returned when there
    // is no line ending, no code, or no text at all.
    const std::pair<const char*, int> cases[] = {
        {"HTTP/1.0 404 Not Found\r\nServer: x\r\n", 404},
        {"HTTP/1.1 200 OK\r\n", 200},
        {"HTTP/1.0 302\r\n", 302},
        {"no line feed at all", 400},
        {"HTTP/1.0\r\n", 400},
        {"", 400},
    };
    for (const auto& [headers, code] : cases)
        EXPECT_EQ(CHttpClient::ParseStatusCode(headers), code) << headers;
}

TEST(HttpForm, UnusableUrlThrowsRunException)
{
    CHttpClient client;
    // CHttpClientException is caught first, so that type fails the test even if it is also a
    // CRunException. The message starts with a fixed prefix and carries the URL after a newline.
    try {
        client.Request("not a url", CHttpClient::requestGet, "TamrovelAgent");
        FAIL() << "no exception";
    } catch (const CHttpClientException&) {
        FAIL() << "wrong exception";
    } catch (const CRunException& error) {
        EXPECT_EQ(std::string(error.what()).rfind("对不起，无效的Url（", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("\nnot a url"), std::string::npos);
    }
}

TEST(HttpForm, RefusedConnectionThrowsHttpClientException)
{
    // A port that was free a moment ago and has no listener.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is zero from the value-initialization, so bind takes a free port. getsockname reads
    // that port, and closing the socket leaves nothing listening there.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    CHttpClient client;
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    EXPECT_THROW(client.Request(url.c_str(), CHttpClient::requestGet, "TamrovelAgent"), CHttpClientException);
}

TEST(HttpForm, ConnectThatGetsNoAnswerFailsAtTheConnectLimit)
{
    // A listener that never accepts, with its queue filled: further connects get no answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With backlog 0 and no accept, four nonblocking connects fill the queue, so the client's
    // connect gets no answer instead of a refusal.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(fd);
    }
    CHttpClient client;
    // The first argument is the connect limit in seconds. The expected message names the
    // one-second limit.
    client.SetTimeLimits(1, 30);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
    try {
        client.Request(url.c_str(), CHttpClient::requestGet, "TamrovelAgent");
        ADD_FAILURE() << "no exception";
    } catch (const CHttpClientException& error) {
        EXPECT_NE(std::string(error.what()).find("连接服务器超时（1秒）"), std::string::npos) << error.what();
    }
    // The fillers stay open until after the request, so the queue is full for its whole duration.
    for (int fd : fillers)
        ::close(fd);
    ::close(listener);
}

TEST(ByteBuffer, ReserveDoublesFromTwoHundredFiftySixAndZeroFills)
{
    CByteBuffer buffer;
    // Capacity starts at 256 and doubles until it covers the request, so 1000 gives 256, 512, then
    // 1024.
    buffer.Reserve(1);
    EXPECT_EQ(buffer.Capacity(), 256u);
    buffer.Append("abc", 3);
    buffer.SetFlag(5);
    buffer.Reserve(1000);
    EXPECT_EQ(buffer.Capacity(), 1024u);
    // Growing keeps the content but resets the flag to 0 and zero-fills everything past the
    // length.
    EXPECT_EQ(buffer.Flag(), 0);
    EXPECT_EQ(buffer.View(), "abc");
    EXPECT_EQ(buffer.Data()[3], 0);
    EXPECT_EQ(buffer.Data()[1023], 0);
}

TEST(ByteBuffer, CopyIsDeepAndSizedToTheLength)
{
    CByteBuffer source;
    source.Append("hello", 5);
    source.SetFlag(3);
    CByteBuffer copy;
    copy.Append("something longer", 16);
    // Assignment copies the bytes, the length and the flag into a new allocation sized to the
    // length, 5 here, not the old 16.
    copy = source;
    EXPECT_EQ(copy.View(), "hello");
    EXPECT_EQ(copy.Length(), 5u);
    EXPECT_EQ(copy.Capacity(), 5u);
    EXPECT_EQ(copy.Flag(), 3);
    EXPECT_NE(copy.Data(), source.Data());
    source.Data()[0] = 'J';
    EXPECT_EQ(copy.View(), "hello");

    const CByteBuffer constructed(source);
    EXPECT_EQ(constructed.View(), "Jello");

    CByteBuffer& self = copy;
    // Self-assignment leaves content and capacity as they were.
    copy = self;
    EXPECT_EQ(copy.View(), "hello");
    EXPECT_EQ(copy.Capacity(), 5u);

    CByteBuffer other;
    other.Append("xy", 2);
    // Swap exchanges the contents of the two buffers.
    other.Swap(copy);
    EXPECT_EQ(other.View(), "hello");
    EXPECT_EQ(copy.View(), "xy");
}
