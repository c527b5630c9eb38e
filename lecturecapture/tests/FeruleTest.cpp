// The pointer list: which files of the Cursors folder become pointers, in which order, with which
// hot spot and caption.
#include "foundation/tests/support/TempFolder.h"
#include "lecturecapture/Ferule.h"

#include <gtest/gtest.h>

using namespace Tamrovel;
using namespace Tamrovel::Recorder;
namespace fs = std::filesystem;

namespace {

// Low-order byte first, width bytes of value: Le(0x1234, 2) gives "\x34\x12".
std::string Le(uint32_t value, int width)
{
    std::string bytes;
    for (int i = 0; i < width; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// A cursor file of one image (its bitmap bytes are not looked at).
std::string Cur(int x, int y)
{
    // The bytes the entry points at; their content is never read.
    const std::string image(40, '\0');
    // A 6-byte header (reserved 0, type 2, one image) and a 16-byte entry: 32x32, with the hot
    // spot in place of planes and bit count, 40 image bytes at offset 22 = 6 + 16.
    return Le(0, 2) + Le(2, 2) + Le(1, 2) + std::string("\x20\x20\x00\x00", 4) + Le(x, 2) + Le(y, 2) +
           Le(static_cast<uint32_t>(image.size()), 4) + Le(22, 4) + image;
}

std::string Chunk(const std::string& id, const std::string& data)
{
    // The id, the length and the data, plus one zero byte when the length is odd: 5 data bytes
    // make a 14-byte chunk.
    return id + Le(static_cast<uint32_t>(data.size()), 4) + data + (data.size() % 2 ? std::string(1, '\0') : "");
}

std::string Ani(int x, int y)
{
    // An ACON form with a zeroed 36-byte anih header and a LIST fram holding one icon chunk, the
    // cursor whose hot spot the reader must find.
    const std::string body = "ACON" + Chunk("anih", std::string(36, '\0')) +
                             Chunk("LIST", "fram" + Chunk("icon", Cur(x, y)));
    // The RIFF size counts the body, ACON included, but not the 8 bytes of id and size.
    return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

std::vector<std::string> Captions()
{
    std::vector<std::string> captions;
    for (const CFerule& ferule : FeruleLib::GetFerules())
        captions.push_back(ferule.Caption);
    return captions;
}

}  // namespace

TEST(Ferules, TheExampleFolderYieldsOnePointer)
{
    Testing::CTempFolder temp;
    temp.Write("Cursors/Pen.cur", Cur(3, 4));
    // Only Pen has both a cursor and a .gif; Arrow.ANI lacks a picture and readme.txt is no
    // cursor, so one pointer remains.
    temp.Write("Cursors/Pen.gif", "GIF89a");
    temp.Write("Cursors/Arrow.ANI", Ani(1, 1));
    temp.Write("Cursors/readme.txt", "x");
    ASSERT_TRUE(FeruleLib::LoadFerules(temp / "Cursors"));
    ASSERT_EQ(FeruleLib::CountFerules(), 1);
    const CFerule& pen = FeruleLib::GetFerules().front();
    EXPECT_EQ(pen.Caption, "Pen");
    EXPECT_EQ(pen.xHotspot, 3);
    EXPECT_EQ(pen.yHotspot, 4);
    EXPECT_EQ(pen.MouseFile, temp / "Cursors/Pen.gif");
    EXPECT_EQ(pen.CursorFile, temp / "Cursors/Pen.cur");
    EXPECT_EQ(FeruleLib::BoundFeruleIndex(), 0) << "one pointer: the project shows it";
}

TEST(Ferules, LoadInNameOrderIgnoringCase)
{
    Testing::CTempFolder temp;
    for (const char* name : {"b", "STAR", "a", "Cc"}) {
        // STAR gets an upper-case extension, which must still be taken as a cursor.
        temp.Write(std::string("Cursors/") + name + (std::string(name) == "STAR" ? ".CUR" : ".cur"), Cur(1, 2));
        temp.Write(std::string("Cursors/") + name + ".gif", "GIF89a");
    }
    temp.Write("Cursors/Moving.ani", Ani(7, 9));
    temp.Write("Cursors/Moving.gif", "GIF89a");
    // It has a picture but cannot be read as a cursor, so it is left out of the list.
    temp.Write("Cursors/broken.cur", "not a cursor");
    temp.Write("Cursors/broken.gif", "GIF89a");
    ASSERT_TRUE(FeruleLib::LoadFerules(temp / "Cursors"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "Cc", "Moving", "STAR"}));
    // Index 3 is Moving in the sorted list; its hot spot comes from the .ani file.
    EXPECT_EQ(FeruleLib::GetFerules()[3].xHotspot, 7);
    EXPECT_EQ(FeruleLib::GetFerules()[3].yHotspot, 9);
    EXPECT_EQ(FeruleLib::BoundFeruleIndex(), 1);
}

TEST(Ferules, NoPointerLeavesOneEmptyElement)
{
    Testing::CTempFolder temp;
    EXPECT_FALSE(FeruleLib::LoadFerules(temp / "missing"));
    temp.Write("Cursors/Lonely.cur", Cur(0, 0));
    // The folder holds only a cursor without its .gif, so no pointer loads.
    EXPECT_FALSE(FeruleLib::LoadFerules(temp / "Cursors")) << "a cursor without its picture";
    ASSERT_EQ(FeruleLib::GetFerules().size(), 1u);
    EXPECT_TRUE(FeruleLib::GetFerules().front().IsEmpty());
    EXPECT_EQ(FeruleLib::CountFerules(), 0);
    EXPECT_EQ(FeruleLib::BoundFeruleIndex(), 0);

    // A cut cursor directory and a RIFF chunk running past the file are refused.
    std::string cut = Cur(0, 0);
    // Keeps the 22-byte header and entry but cuts off the 40 image bytes the entry names.
    cut.resize(30);
    temp.Write("Cut.cur", cut);
    std::string ani = Ani(1, 1);
    // The RIFF and LIST sizes now claim 10 bytes more than the file holds.
    ani.resize(ani.size() - 10);
    temp.Write("Cut.ani", ani);
    int x = 0;
    int y = 0;
    EXPECT_FALSE(ReadCursorHotspot(temp / "Cut.cur", x, y));
    EXPECT_FALSE(ReadCursorHotspot(temp / "Cut.ani", x, y));
}

TEST(Ferules, TheInstalledPointersLoad)
{
    // The installed Cursors folder must give at least two pointers, each with its picture on disk.
    ASSERT_TRUE(FeruleLib::LoadFerules(fs::path(SUITE_PROGRAM_DIR) / "Cursors"));
    EXPECT_GE(FeruleLib::CountFerules(), 2);
    for (const CFerule& ferule : FeruleLib::GetFerules())
        EXPECT_TRUE(fs::exists(ferule.MouseFile)) << ferule.Caption;
}
