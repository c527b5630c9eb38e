// The log of a job's node list changes folded into the list it follows: finished nodes added under
// their parents or given their attributes (texts with the log's own separators and Chinese kept),
// Id changes, a last line a crash cut short, a line that cannot be read, and a log that follows a
// list written since.
#include "sync/mirroragent/NodeListLog.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/FlushOrderRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <unistd.h>

using namespace Tamrovel;
using namespace Tamrovel::Sync;
namespace fs = std::filesystem;

namespace {

const std::string kOddTitle = "甲,乙=丙%25丁\r\n第二行";

class NodeListLogTest : public ::testing::Test {
protected:
    NodeListLogTest() : work(fs::temp_directory_path() / ("nodelistlog-" + std::to_string(::getpid())))
    {
        fs::remove_all(work);
        // The list the job ran on: the root and section 5; the server's, which the job copied from.
        WriteList("target", "<Node Id=\"5\" Title=\"第一章\" TimeLastModified=\"1\"/>");
        WriteList("source", "<Node Id=\"5\" Title=\"第一章\" TimeLastModified=\"9\"><Node Id=\"6\" Title=\"" +
                                OddTitleInXml() + "\" Keywords=\"力学\"/></Node>");
        source.Open(Data("source"), Data("source"));
        target.SetDeferredSave(true);
        target.Open(Data("target"), Data("target"));
    }
    ~NodeListLogTest() override
    {
        source.CloseIfOpen();
        target.CloseIfOpen();
        fs::remove_all(work);
    }

    static std::string OddTitleInXml() { return "甲,乙=丙%25丁&#13;&#10;第二行"; }
    fs::path Data(const std::string& name) const { return work / name; }
    fs::path Log() const { return work / "NodeList.log"; }
    void WriteList(const std::string& name, const std::string& nodes)
    {
        fs::create_directories(Data(name));
        std::ofstream(Data(name) / "NodeList.xml", std::ios::binary)
            << ToCp936("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Book><Node Id=\"0\" Title=\"课程\">" + nodes +
                       "</Node></Book>");
    }
    CBookNode Node(CXmlBookStore& store, long id)
    {
        CBookNode node;
        EXPECT_TRUE(node.Open(&store, &id)) << id;
        return node;
    }
    void AppendRaw(const std::string& bytes) { std::ofstream(Log(), std::ios::binary | std::ios::app) << bytes; }

    fs::path work;
    CXmlBookStore source, target;
};

TEST_F(NodeListLogTest, FinishedNodesAreAddedOrUpdatedWithEveryAttribute)
{
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        log.NodeFinished(Node(source, 5));
        log.NodeFinished(Node(source, 6));
    }
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 2);
    EXPECT_EQ(Node(target, 5).GetTimeLastModified(), 9);
    const CBookNode added = Node(target, 6);
    EXPECT_EQ(added.GetParentId(), 5);
    EXPECT_EQ(added.GetTitle(), kOddTitle);
    EXPECT_EQ(added.GetAttribute("Keywords", CXmlValue::Text("")).ToText(), "力学");
}

// A node counts as done once its line is recorded: the line is on the disk when the call returns,
// whichever way it was recorded.
TEST_F(NodeListLogTest, EachLineIsOnTheDiskWhenItsCallReturns)
{
    const auto never = [](Fault::Op, std::string_view, std::string_view) { return false; };
    CNodeListLog log(Log(), target.GetNodeListPath());
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"NodeFinished", [&] { log.NodeFinished(Node(source, 5)); }},
        {"IdChanged", [&] { log.IdChanged(5, 15); }},
        {"RecordNode and Flush",
         [&] {
             log.RecordNode(Node(source, 6));
             log.Flush();
         }},
    };
    for (const auto& [name, call] : calls) {
        Testing::CFlushOrderRecorder recorder(work, never);
        call();
        EXPECT_EQ(recorder.UnflushedData(), std::vector<std::string>{}) << name;
    }
}

TEST_F(NodeListLogTest, IdChangesApplyOnlyToTheListTheyFollow)
{
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        log.IdChanged(5, 15);
        // Applied in order: the second finds no node 5 any more and is left out.
        log.IdChanged(5, 25);
    }
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 1);
    CBookNode node;
    const long oldId = 5, newId = 15;
    EXPECT_FALSE(node.Open(&target, &oldId));
    EXPECT_TRUE(node.Open(&target, &newId));
}

TEST_F(NodeListLogTest, RecordedLinesKeepTheOrderOfTheChangesAndAFailedFlushFailsTheLaterOnes)
{
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        // Recorded under the list's lock, flushed after it: the Id change that came later, with
        // its own flush, writes the node's line first.
        log.RecordNode(Node(source, 6));
        log.IdChanged(5, 15);
        log.Flush();
    }
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 2);
    EXPECT_EQ(Node(target, 6).GetParentId(), 15);

    // A flush that failed may have taken another thread's line: that thread's flush fails too,
    // even once the file could be written.
    CNodeListLog log(work / "gone" / "NodeList.log", target.GetNodeListPath());
    log.RecordNode(Node(source, 5));
    EXPECT_THROW(log.Flush(), File::CFileException);
    fs::create_directories(work / "gone");
    EXPECT_THROW(log.Flush(), File::CFileException);
    EXPECT_FALSE(fs::exists(work / "gone" / "NodeList.log"));
}

TEST_F(NodeListLogTest, ATornLastLineAndAnUnreadableLineAreLeftOut)
{
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        log.NodeFinished(Node(source, 5));
    }
    AppendRaw("Node,0,7,Title=%G1\n");           // an escape that is no escape
    AppendRaw("Node,5,8,Title=\xe5\x8d\x8a\n");  // readable: kept
    AppendRaw("Node,0,9,Title=torn");            // no line end: cut by a crash
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 2);
    CBookNode node;
    for (const long missing : {7L, 9L})
        EXPECT_FALSE(node.Open(&target, &missing)) << missing;
    EXPECT_EQ(Node(target, 8).GetTitle(), "半");
    EXPECT_EQ(Node(target, 5).GetTimeLastModified(), 9);
}

TEST_F(NodeListLogTest, ALogOfAListWrittenSinceIsLeftOut)
{
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        log.NodeFinished(Node(source, 6));
    }
    // The job's end wrote the list (a new file in its place) and was cut before the log went.
    target.SetDeferredSave(false);
    target.SaveNodeList();
    target.SetDeferredSave(true);
    target.CloseIfOpen();
    target.Open(Data("target"), Data("target"));
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 0);
    // No log at all folds nothing.
    EXPECT_EQ(CNodeListLog::FoldInto(work / "none.log", target), 0);
}

// A package copied from elsewhere may hold a link at the log's name: the teacher's file it points
// to is neither folded into the list nor overwritten, and the log takes the link's place.
TEST_F(NodeListLogTest, ALinkAtTheLogsNameIsNeitherReadNorWrittenThrough)
{
    {
        CNodeListLog log(work / "elsewhere.log", target.GetNodeListPath());
        log.NodeFinished(Node(source, 6));
    }
    const std::string outside = File::ReadWholeFile(work / "elsewhere.log");
    fs::create_symlink(work / "elsewhere.log", Log());
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 0);
    {
        CNodeListLog log(Log(), target.GetNodeListPath());
        log.NodeFinished(Node(source, 5));
    }
    EXPECT_EQ(File::ReadWholeFile(work / "elsewhere.log"), outside);
    EXPECT_FALSE(fs::is_symlink(Log()));
    EXPECT_EQ(CNodeListLog::FoldInto(Log(), target), 1);
}

}  // namespace
