// The course server a test starts ends with the test's process, also when that process is killed
// and cleans nothing up: it must not run on, holding the test runner's output open.
#include "foundation/tests/support/CourseServer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace {

TEST(CourseServerLife, EndsWhenTheTestThatStartedItIsKilled)
{
    // The server, orphaned, comes to this process, which can then see it end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int line[2];
    ASSERT_EQ(::pipe(line), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // A test as a crash ends it: its server started, no destructor run.
        ::close(line[0]);
        auto* server = new Tamrovel::Testing::CourseServer;
        const std::string said = std::to_string(server->Pid()) + " " + server->DataDir().string();
        if (::write(line[1], said.data(), said.size()) != static_cast<ssize_t>(said.size()))
            ::_exit(1);
        ::kill(::getpid(), SIGKILL);
    }
    ::close(line[1]);
    char buffer[4096];
    const ssize_t got = ::read(line[0], buffer, sizeof buffer);
    ::close(line[0]);
    ::waitpid(test, nullptr, 0);
    ASSERT_GT(got, 0) << "the test did not start its server";
    const std::string said(buffer, static_cast<std::size_t>(got));
    const pid_t server = static_cast<pid_t>(std::stol(said));
    const std::filesystem::path data = said.substr(said.find(' ') + 1);

    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < until) {
        ended = ::waitpid(server, nullptr, WNOHANG) == server;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
    }
    std::filesystem::remove_all(data);
    EXPECT_TRUE(ended) << "the server ran on after its test was killed";
}

}  // namespace
