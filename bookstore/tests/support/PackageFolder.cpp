/*
 * Builds and reads a test's package folder. The constructor writes the node list and makes the
 * resource folder, and the free helpers read or replace whole files byte for byte or open a
 * store's node.
 */
#include "PackageFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

CPackageFolder::CPackageFolder(const std::string& nodeList)
{
    fs::create_directories(ResourceFolder());
    WriteFileBytes(NodeList(), nodeList);
}

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

CBookNode OpenNode(CXmlBookStore& store, long id)
{
    CBookNode node;
    // The failure is recorded, but the node is still returned, so the test goes on.
    EXPECT_TRUE(node.Open(&store, &id)) << id;
    return node;
}
