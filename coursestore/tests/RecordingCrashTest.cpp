// ctest-labels: crash courseserver
// A lecture recorded while CourseStudio is killed: the recorder goes on, and what it leaves is the
// section's content after the next opening, or kept in a folder the teacher is told of, with its
// path; never thrown away. While the recorder still runs, an opening leaves its recording alone.
// CourseStudio runs in a child process that is killed with SIGKILL once the recorder records; the
// recorder of the program folder stands in for LectureCapture and ends when the test says how.

#include "support/SessionKit.h"
#include "coursestore/BookDatabase.h"
#include "coursestore/CourseFolder.h"
#include "coursestore/CourseSession.h"
#include "coursestore/NodeFile.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr long CourseId = 101;

// Records until the test leaves "stop" in the control folder, then ends as "ending" there says:
// "stamp" leaves the final stream as the recorder does (the raw stream deleted), "cut" leaves the
// raw stream only (the recorder died), "close" leaves an empty raw stream (closed unrecorded).
constexpr const char* kRecorder = R"(#!/bin/sh
d=$(dirname "$1")
printf '[OutputStream]\r\nFileName=lecture\r\n' >> "$1"
printf 'raw lecture' > "$d/Original.asf"
touch "$RECORDER_CONTROL/recording"
while [ ! -e "$RECORDER_CONTROL/stop" ]; do sleep 0.05; done
ending=$(cat "$RECORDER_CONTROL/ending")
if [ "$ending" = stamp ]; then
  mkdir -p "$d/CourseInfo"
  printf 'commands' > "$d/CourseInfo/s.esf"
  printf 'stamped lecture' > "$d/lecture.asf"
  rm "$d/Original.asf"
elif [ "$ending" = close ]; then
  : > "$d/Original.asf"
fi
touch "$RECORDER_CONTROL/done"
)";

bool WaitFor(const fs::path& file, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    return fs::exists(file);
}

std::vector<fs::path> RecordingFolders(const fs::path& nodeResource)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(nodeResource))
        if (entry.path().filename().string().starts_with(".recording-"))
            found.push_back(entry.path());
    return found;
}

class RecordingCrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewCourseParams params;
        params.Course = {CourseId, "大学物理", "王老师"};
        params.ProjectName = "大学物理";
        params.CourseFolder = CCourseFolder::ProposeCourseFolder(kit.ProjectsFolder(), "大学物理");
        params.InitialNodes = {{"第一讲", -1, -1, "", true}};
        params.TemplateName = CSessionKit::Template;
        m_project = CCourseFolder::MakeProjectPath(params.CourseFolder, params.ProjectName);
        CCourseSession(m_project, &kit.AppInfo(), &prompt).Create(params);
        const fs::path recorder = kit.ProgramFolder() / "Capture" / "LectureCapture";
        fs::create_directories(recorder.parent_path());
        WriteBytes(recorder, kRecorder);
        fs::permissions(recorder, fs::perms::owner_all);
        ::setenv("RECORDER_CONTROL", m_control.c_str(), 1);
    }

    std::unique_ptr<CCourseSession> Open()
    {
        auto session = std::make_unique<CCourseSession>(m_project, &kit.AppInfo(), &prompt);
        EXPECT_TRUE(session->Open());
        return session;
    }

    // A section with a link as its content; its Id.
    int AddSection(const std::string& title)
    {
        auto session = Open();
        const BookNodeInfo root = session->GetDatabase().GetNode(CBookDatabase::RootId);
        CNodeFile section = CNodeFile(*session, root.Id, root.Title, root.Type).AddChild(title);
        NodeFileParam link;
        link.nCreateType = CreateOutsideLink;
        link.strOutsideLink = "http://example.com/" + std::to_string(section.GetId()) + ".htm";
        section.CreateContent(link);
        return section.GetId();
    }

    // CourseStudio opens the course and records a video for the section; it is killed once the
    // recorder records.
    void RecordAndKill(int id)
    {
        fs::remove_all(m_control);
        fs::create_directories(m_control);
        const pid_t child = ::fork();
        if (child == 0) {
            int status = 1;
            try {
                CFakeSessionPrompt quiet;
                CCourseSession session(m_project, &kit.AppInfo(), &quiet);
                if (session.Open()) {
                    const BookNodeInfo row = session.GetDatabase().GetNode(id);
                    NodeFileParam video;
                    video.nCreateType = CreateVideo;
                    video.media = {true, true};
                    CNodeFile(session, id, row.Title, row.Type).CreateContent(video);
                    status = 0;
                }
            } catch (...) {
            }
            ::_exit(status);
        }
        ASSERT_GT(child, 0);
        const bool recording = WaitFor(m_control / "recording", 30s);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(recording) << "the recorder never started";
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The recorder ends as told; then openings follow until one settled its recording (the recorder
    // lets go of the folder's lock a moment after its last file).
    void EndRecorder(const std::string& ending)
    {
        WriteBytes(m_control / "ending", ending);
        WriteBytes(m_control / "stop", "");
        ASSERT_TRUE(WaitFor(m_control / "done", 30s));
        const auto end = std::chrono::steady_clock::now() + 20s;
        do {
            Open();
        } while (!RecordingFolders(NodeResource()).empty() && std::chrono::steady_clock::now() < end);
    }

    fs::path NodeResource() const { return CCourseFolder(m_project).GetNodeResourceFolder(); }

    // The messages that name a folder, with that folder.
    std::vector<std::pair<std::string, fs::path>> KeptMessages() const
    {
        std::vector<std::pair<std::string, fs::path>> kept;
        for (const auto& message : prompt.messages) {
            const size_t open = message.text.rfind("“");
            const size_t close = message.text.rfind("”");
            if (message.text.find("录制") == std::string::npos || open == std::string::npos || close < open)
                continue;
            const size_t from = open + std::string("“").size();
            kept.emplace_back(message.text, fs::path(message.text.substr(from, close - from)));
        }
        return kept;
    }

    CSessionKit kit;
    CFakeSessionPrompt prompt;
    fs::path m_project;
    fs::path m_control = kit.Folder() / "recorder";
};

}  // namespace

TEST_F(RecordingCrashTest, ALectureRecordedWhileCourseStudioWasKilledIsTheSectionsContentAfterTheNextOpening)
{
    const int id = AddSection("录像讲座");
    RecordAndKill(id);
    if (HasFatalFailure())
        return;

    // Opened while the recorder still records: its folder stays as it is, the section too.
    {
        auto session = Open();
        EXPECT_EQ(session->GetDatabase().GetNode(id).Type, NodeContentLink);
    }
    const std::vector<fs::path> running = RecordingFolders(NodeResource());
    ASSERT_EQ(running.size(), 1u);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(running[0]))
        files += entry.is_regular_file() &&
                 (entry.path().filename() == "Original.asf" || entry.path().filename() == "Template.prj");
    EXPECT_EQ(files, 2u);
    EndRecorder("stamp");

    auto session = Open();
    CNodeFile section(*session, id, "", session->GetDatabase().GetNode(id).Type);
    EXPECT_EQ(section.GetType(), NodeContentVideo);
    const fs::path video = section.GetContentPath();
    EXPECT_EQ(video.parent_path(), section.GetFolder());
    EXPECT_EQ(ReadBytes(video / "lecture.asf"), "stamped lecture");
    EXPECT_EQ(ReadBytes(video / "CourseInfo" / "s.esf"), "commands");
    EXPECT_FALSE(fs::exists(video / "Original.asf"));
    EXPECT_TRUE(RecordingFolders(NodeResource()).empty());
    EXPECT_TRUE(KeptMessages().empty()) << KeptMessages().front().first;
}

// What no section can take is kept and named; what holds no recording goes.
TEST_F(RecordingCrashTest, ARecordingNoSectionTakesIsKeptAndNamedAndAnUnrecordedOneGoes)
{
    const struct {
        const char* ending;
        bool contentChanged;   // the section got other content while the recorder ran
        const char* keptFile;  // the file the kept folder holds; null: nothing is kept
    } cases[] = {
        {"stamp", true, "lecture.asf"},
        {"cut", false, "Original.asf"},
        {"close", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ending);
        prompt.messages.clear();
        const int id = AddSection(std::string("讲座 ") + c.ending);
        RecordAndKill(id);
        if (HasFatalFailure())
            return;
        std::string link;
        {
            auto session = Open();
            link = session->GetDatabase().GetPath(id);
            if (c.contentChanged) {
                link = "http://example.com/later.htm";
                ASSERT_TRUE(session->GetDatabase().SetNodeContent(id, NodeContentLink, link, 0, "", ""));
            }
        }
        prompt.messages.clear();
        EndRecorder(c.ending);

        auto session = Open();
        EXPECT_EQ(session->GetDatabase().GetNode(id).Type, NodeContentLink);
        EXPECT_EQ(session->GetDatabase().GetPath(id), link);
        EXPECT_TRUE(RecordingFolders(NodeResource()).empty());
        const auto kept = KeptMessages();
        if (!c.keptFile) {
            EXPECT_TRUE(kept.empty()) << kept.front().first;
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(kept[0].second / c.keptFile)) << kept[0].first;
        EXPECT_TRUE(fs::is_regular_file(kept[0].second / "Template.prj")) << kept[0].first;
        // Beside the course's data, out of the section folders.
        EXPECT_EQ(kept[0].second.parent_path().parent_path(), NodeResource().parent_path());
    }
}
