/*
 * Checks that both DataFolder openers open only regular files that lie inside the given folder,
 * following links only while they stay inside. The fixture builds a tree with a file and a nearby
 * link under www, a secret file one level above, an absolute link and a directory link leading
 * out, and a FIFO. The first test runs every opener over names that must open and names that must
 * be refused. The second test races a thread that keeps swapping one link between an inside and an
 * outside target, and requires that no opened file ever reads as the secret.
 */
#include "DataFolder.h"

#include "foundation/tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace Tamrovel::CourseServer;
namespace fs = std::filesystem;

namespace {

// Reads from an offset equal to the bytes gathered so far, so the descriptor's own position is
// neither used nor moved; stops at end of file (0) or on error (-1).
std::string ReadAll(const OpenedFile& file)
{
    std::string bytes;
    char buffer[256];
    ssize_t got;
    while ((got = ::pread(file.Fd(), buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

using OpenFunction = std::shared_ptr<OpenedFile> (DataFolder::*)(const fs::path&, std::string_view, int) const;
// Each test walks this table, so both opening paths face the same cases; the label names the
// failing path.
const std::pair<const char*, OpenFunction> kOpeners[] = {
    {"openat2", &DataFolder::Open},
    {"component walk", &DataFolder::OpenWithoutOpenat2},
};

class DataFolderOpen : public ::testing::Test {
protected:
    // Members initialise in declaration order (dir, data, www), so data exists before www calls
    // data.Folder.
    DataFolderOpen() : data(dir.Path())
    {
        fs::create_directories(www / "sub");
        std::ofstream(www / "sub" / "inside.bin") << "INSIDE";
        std::ofstream(dir.Path() / "secret.bin") << "SECRET";
        fs::create_symlink("inside.bin", www / "sub" / "near");
        fs::create_symlink(dir.Path() / "secret.bin", www / "far");
        // up points at www's parent, so "up/secret.bin" reaches the secret through a directory
        // link rather than through "..".
        fs::create_directory_symlink("..", www / "up");
        ::mkfifo((www / "pipe").c_str(), 0600);
    }
    Tamrovel::Testing::CTempFolder dir;
    DataFolder data;
    fs::path www = data.Folder("www");
};

}  // namespace

TEST_F(DataFolderOpen, OpensFilesAndLinksInsideOnly)
{
    for (const auto& [name, open] : kOpeners) {
        const auto file = (data.*open)(www, "sub/inside.bin", O_RDONLY);
        ASSERT_TRUE(file) << name;
        EXPECT_EQ(ReadAll(*file), "INSIDE") << name;
        const auto near = (data.*open)(www, "sub\\near", O_RDONLY);
        ASSERT_TRUE(near) << name;
        EXPECT_EQ(ReadAll(*near), "INSIDE") << name;
        // Refused in turn: an outward link, a path through the outward directory link, "..", a
        // directory, a FIFO, a missing file and an empty name.
        for (const char* refused : {"far", "up/secret.bin", "../secret.bin", "sub", "pipe", "none.bin", ""})
            EXPECT_FALSE((data.*open)(www, refused, O_RDONLY)) << name << ": " << refused;

        const auto made = (data.*open)(www, std::string("sub/made-") + name, O_WRONLY | O_CREAT | O_TRUNC);
        ASSERT_TRUE(made) << name;
        EXPECT_EQ(::write(made->Fd(), "m", 1), 1);
        // Creating through the outward link must fail too; the read at the end confirms O_TRUNC
        // never reached secret.bin.
        EXPECT_FALSE((data.*open)(www, "far", O_WRONLY | O_CREAT | O_TRUNC)) << name;
    }
    std::ifstream secret(dir.Path() / "secret.bin");
    std::string text;
    secret >> text;
    EXPECT_EQ(text, "SECRET");
}

TEST_F(DataFolderOpen, LinkSwappedAfterTheCheckIsNotFollowedOut)
{
    std::atomic<bool> stop{false};
    // rename replaces x in a single step, so x always exists and only its target flips between
    // inside.bin and the secret.
    std::thread swapper([&] {
        const std::string inTemp = (www / ".in").string(), outTemp = (www / ".out").string(), name = (www / "x").string();
        const std::string secret = (dir.Path() / "secret.bin").string();
        while (!stop) {
            ::unlink(inTemp.c_str());
            if (::symlink("sub/inside.bin", inTemp.c_str()) == 0)
                std::rename(inTemp.c_str(), name.c_str());
            ::unlink(outTemp.c_str());
            if (::symlink(secret.c_str(), outTemp.c_str()) == 0)
                std::rename(outTemp.c_str(), name.c_str());
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int leaked = 0;
    // Stops after 20000 rounds or 3 seconds, whichever comes first.
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < until; ++i)
        for (const auto& [name, open] : kOpeners)
            if (const auto file = (data.*open)(www, "x", O_RDONLY))
                leaked += ReadAll(*file) == "SECRET";
    stop = true;
    swapper.join();
    EXPECT_EQ(leaked, 0);
}
