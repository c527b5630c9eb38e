// What is to be flushed reaches the disk: a few paths each by a flush of its own, more by one
// flush of their file system; what is not there is passed over. The flushes are seen through the
// fault seam's record.
#include "foundation/DiskFlush.h"
#include "foundation/FaultPoint.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace fs = std::filesystem;
namespace Fault = Tamrovel::Fault;
using Tamrovel::File::CDiskFlush;

namespace {

class CFlushes : public Fault::IRecorder {
public:
    CFlushes() { Fault::SetRecorder(this); }
    ~CFlushes() override { Fault::SetRecorder(nullptr); }
    void Record(Fault::Op op, std::string_view path, std::string_view) override
    {
        if (op == Fault::Op::Flush)
            single.insert(std::string(path));
        if (op == Fault::Op::FlushAll)
            ++whole;
    }
    std::set<std::string> single;
    int whole = 0;
};

}  // namespace

TEST(DiskFlush, AFewPathsAreFlushedOneByOneAndManyWithTheirFileSystem)
{
    for (const size_t files : {size_t{4}, CDiskFlush::MostSingleFlushes + 1}) {
        SCOPED_TRACE(files);
        Tamrovel::Testing::CTempFolder temp;
        std::set<std::string> expected{temp.Path().string(), (temp / "tree").string(), (temp / "tree/sub").string()};
        for (size_t i = 0; i < files; ++i)
            expected.insert(temp.Write("tree/sub/" + std::to_string(i) + ".txt", "x").string());
        const fs::path single = temp.Write("single.txt", "y");
        expected.insert(single.string());
        CDiskFlush flush;
        flush.AddTree(temp / "tree");
        flush.AddFolder(temp.Path());
        flush.AddFile(single);
        flush.AddFile(temp / "missing.txt");
        flush.AddTree(temp / "missing");
        CFlushes seen;
        flush.Flush();
        if (expected.size() <= CDiskFlush::MostSingleFlushes) {
            EXPECT_EQ(seen.single, expected);
            EXPECT_EQ(seen.whole, 0);
        } else {
            EXPECT_TRUE(seen.single.empty());
            EXPECT_EQ(seen.whole, 1);
        }
        EXPECT_TRUE(flush.IsEmpty());
    }
}
