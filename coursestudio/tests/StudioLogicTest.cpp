// The heartbeat's rules, the right pane's kinds and the hand-over between two starts, without a display.
#include "coursestudio/HeartbeatLogic.h"
#include "coursestudio/InstanceChannel.h"
#include "coursestudio/MediaCapabilities.h"
#include "coursestudio/PromptViewText.h"
#include "support/StudioFolder.h"

#include "coursestore/CourseSession.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(HeartbeatLogicTest, RunsOnlyWhileACourseIsOpenAndNothingHoldsIt)
{
    CHeartbeatLogic heartbeat;
    EXPECT_FALSE(heartbeat.ShouldRun());
    heartbeat.Start(300);
    EXPECT_TRUE(heartbeat.ShouldRun());
    EXPECT_EQ(heartbeat.GetInterval(), 300);
    // Pauses nest; a Resume too many does not start it early later.
    heartbeat.Pause();
    heartbeat.Pause();
    heartbeat.Resume();
    EXPECT_FALSE(heartbeat.ShouldRun());
    heartbeat.Resume();
    EXPECT_TRUE(heartbeat.ShouldRun());
    heartbeat.Resume();
    heartbeat.Pause();
    EXPECT_FALSE(heartbeat.ShouldRun());
    heartbeat.Resume();

    // No tick while a check runs; an accepted check goes on, a refused one ends the heartbeat.
    heartbeat.BeginCheck();
    EXPECT_FALSE(heartbeat.ShouldRun());
    heartbeat.EndCheck(true);
    EXPECT_TRUE(heartbeat.ShouldRun());
    heartbeat.BeginCheck();
    heartbeat.EndCheck(false);
    EXPECT_FALSE(heartbeat.ShouldRun());
    EXPECT_FALSE(heartbeat.IsWanted());
}

TEST(HeartbeatLogicTest, PeriodComesFromTheSettingsWithinSaneBounds)
{
    const struct {
        const char* line;
        int interval;
    } cases[] = {
        {"", CCourseSession::CheckInterval},
        {"CourseCheckInterval=300\r\n", 300},
        {"CourseCheckInterval=99\r\n", CCourseSession::CheckInterval},
        {"CourseCheckInterval=-5\r\n", CCourseSession::CheckInterval},
        {"CourseCheckInterval=abc\r\n", CCourseSession::CheckInterval},
    };
    for (const auto& c : cases) {
        CStudioFolder folder;
        folder.WriteIni(std::string("[SysInfo]\r\n") + c.line);
        EXPECT_EQ(CHeartbeatLogic::ReadInterval(folder.Path() / "AppInfo.ini"), c.interval) << c.line;
    }
}

TEST(ViewKindTest, PromptTextsFollowTheKind)
{
    EXPECT_EQ(PromptViewText::For(PromptOutsideEditor).RefreshButton, PromptViewText::Shown);
    EXPECT_EQ(PromptViewText::For(PromptNewWindow).RefreshButton, PromptViewText::Hidden);
    EXPECT_EQ(PromptViewText::For(PromptRecorder).RefreshButton, PromptViewText::Hidden);
    const PromptViewText other = PromptViewText::For(PromptNone);
    EXPECT_TRUE(other.Text.empty());
    EXPECT_EQ(other.RefreshButton, PromptViewText::Unchanged);
}

TEST(InstanceChannelTest, MessagesRoundTripAndStrangeTextIsRefused)
{
    const InstanceMessage open{"/课程/A&B_C/a b.ktp"};
    const auto decoded = InstanceMessage::Decode(open.Encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->CoursePath, open.CoursePath);
    const auto raise = InstanceMessage::Decode(InstanceMessage{}.Encode());
    ASSERT_TRUE(raise);
    EXPECT_TRUE(raise->CoursePath.empty());
    for (const std::string& text :
         std::vector<std::string>{"", "open\n", "open\nrelative.ktp", "close\n/a.ktp", std::string("open\n/a\0b", 9)})
        EXPECT_FALSE(InstanceMessage::Decode(text)) << text;
}

TEST(InstanceChannelTest, SecondStartHandsItsPathToTheListener)
{
    CStudioFolder folder;
    const fs::path socket = folder.Path() / "studio.socket";
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<fs::path> received;
    CInstanceListener listener;
    ASSERT_TRUE(listener.Listen(socket, [&](InstanceMessage message) {
        std::lock_guard lock(mutex);
        received.push_back(message.CoursePath);
        arrived.notify_all();
    }));
    // Only the owner may reach the socket.
    struct stat info {};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    EXPECT_TRUE(SendToRunningInstance(socket, InstanceMessage{"/c/数据结构.ktp"}));
    EXPECT_TRUE(SendToRunningInstance(socket, InstanceMessage{}));
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return received.size() == 2; });
    }
    EXPECT_EQ(received, (std::vector<fs::path>{"/c/数据结构.ktp", ""}));

    // A stale socket file of an ended copy is replaced; after Stop nobody answers.
    listener.Stop();
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(SendToRunningInstance(socket, InstanceMessage{"/c/a.ktp"}, 500));
}

TEST(InstanceChannelTest, SocketFolderIsTheUsersOwn)
{
    CStudioFolder folder;
    const fs::path runtime = folder.Path() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(CInstanceListener::SocketPath("CourseStudio-u"), runtime / "CourseStudio-u.socket");
    // A runtime folder open to others is not used.
    ::chmod(runtime.c_str(), 0755);
    const fs::path fallback = CInstanceListener::SocketPath("CourseStudio-u");
    EXPECT_NE(fallback.parent_path(), runtime);
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove(fallback.parent_path());
}

// Without a runtime folder the socket's folder under /tmp is made for the listener and goes when
// it stops: a program (or a test) leaves nothing behind there.
TEST(InstanceChannelTest, ListenerRemovesTheFolderMadeForItsSocket)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string kept = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path socket = CInstanceListener::SocketPath("CourseStudioTest-" + std::to_string(::getpid()) + "-folder");
    if (!kept.empty())
        ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
    ASSERT_FALSE(socket.empty());
    ASSERT_TRUE(fs::is_directory(socket.parent_path()));
    {
        CInstanceListener listener;
        ASSERT_TRUE(listener.Listen(socket, [](InstanceMessage) {}));
    }
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_FALSE(fs::exists(socket.parent_path()));
}

TEST(MediaCapabilitiesTest, FlagsFollowTheElementsAndTheRecorder)
{
    // The flags come from the media engine module beside the test, which wx loads.
    wxInitializer wx;
    ASSERT_TRUE(wx.IsOk());
    EXPECT_TRUE(CMediaCapabilities::HasElements({"fakesink", "identity"}));
    EXPECT_FALSE(CMediaCapabilities::HasElements({"fakesink", "no-such-element-here"}));
    // Without the recorder program nothing can be recorded, whatever GStreamer has.
    CStudioFolder folder;
    EXPECT_FALSE(CMediaCapabilities::HasEncoder(folder.Path()));
}
