// NodeInfo.tni of a section export from another machine: an index the reader accepts links each
// line inside the file and after itself, and writes back to the same records.
#include "FuzzKit.h"

#include "coursestore/NodeInfoRecord.h"
#include "foundation/Exception.h"

using namespace Tamrovel;

namespace {

std::vector<std::string> Lines(const std::vector<NodeInfoRecord>& records)
{
    std::vector<std::string> lines;
    for (const auto& record : records)
        lines.push_back(record.Format());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<NodeInfoRecord> records;
    try {
        records = ReadNodeInfoFile(Fuzz::WriteScratch(NodeInfoFileName, Fuzz::Bytes(data, size)));
    } catch (const CRunException&) {
        return 0;
    }
    const int count = static_cast<int>(records.size());
    for (const auto& record : records)
        for (int link : {record.FirstChild, record.NextSibling})
            Fuzz::Check(link == -1 || (link > record.Index && link < count), "an accepted link lies after its line");

    const auto copy = Fuzz::Scratch() / "copy" / NodeInfoFileName;
    std::filesystem::create_directories(copy.parent_path());
    try {
        WriteNodeInfoFile(copy, records);
    } catch (const CRunException&) {
        return 0;  // a text the file cannot carry, refused by the writer
    }
    try {
        Fuzz::Check(Lines(ReadNodeInfoFile(copy)) == Lines(records), "a written index reads back");
    } catch (const CRunException& error) {
        Fuzz::Fail("a written index is accepted", error.what());
    }
    return 0;
}
