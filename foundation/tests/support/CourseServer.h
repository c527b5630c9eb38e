#pragma once
// Starts tools/courseserver on a free port with a data folder of its own for one test, and stops
// it. Usage:
//   CourseServer server;                 // started; test pages on
//   server.WriteWwwFile("a.bin", bytes); // served as GET/HEAD <base>a.bin
//   client.Request(server.Url("test/echo?x=1").c_str(), ...);
// or derive a fixture from CourseServerTest and use `server`.

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Tamrovel::Testing {

class CourseServer {
public:
    // Starts the server from the program folder; throws std::runtime_error when it does not come up.
    CourseServer();
    ~CourseServer();
    CourseServer(const CourseServer&) = delete;
    CourseServer& operator=(const CourseServer&) = delete;

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    std::string Url(std::string_view pathAndQuery) const { return BaseUrl() + std::string(pathAndQuery); }
    const std::filesystem::path& DataDir() const { return m_data.Path(); }
    // Writes a file below the data folder's www/ (served by GET and HEAD).
    void WriteWwwFile(const std::string& relative, std::string_view bytes) const;
    // What the echo page stored for an uploaded file field.
    std::string ReceivedFile(const std::string& fieldName) const;
    // Asks the server to misbehave on the next count replies: "stall", "stall-body", "short",
    // "bad-length", "too-large", "endless", "chunked", "redirect", "refused", "server-error",
    // "forbidden" or "none" (tools/courseserver/Misbehaviour.h); with a command, only on the replies to that ISAPI
    // command, with a filePos only on those asking for that FilePos, and with a name only on those
    // whose RelativePath ends in it (ASCII).
    void Misbehave(const std::string& mode, int count = 1, const std::string& command = "",
                   std::optional<long> filePos = std::nullopt, const std::string& name = "") const;
    void Stop();

private:
    CTempFolder m_data;
    pid_t m_pid = -1;
    int m_port = 0;
};

// A gtest fixture with a server of its own for each test.
class CourseServerTest : public ::testing::Test {
protected:
    CourseServer server;
};

}  // namespace Tamrovel::Testing
