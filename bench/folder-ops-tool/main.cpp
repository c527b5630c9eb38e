// Helper of bench/folder-ops:
//   bench-folder-ops make <folder> <files> <bytes>   a tree of that many files and bytes in all
//   bench-folder-ops copy <source> <target>          CopyFolder
//   bench-folder-ops measured-copy <source> <target> the tree listed, its bytes taken, then copied
//   bench-folder-ops size <folder>                   GetFolderSize, printed
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Tamrovel;

namespace {

// Files of uneven sizes (a quarter to twice the mean) in folders of 100, two levels deep.
void MakeTree(const fs::path& root, long files, long long bytes)
{
    const long long mean = bytes / files;
    std::vector<char> block(static_cast<size_t>(mean * 2 + 1), 'x');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + (i * 31) % 26);
    long long left = bytes;
    unsigned state = 12345;
    for (long i = 0; i < files; ++i) {
        state = state * 1103515245u + 12345u;
        long long size = i + 1 == files ? left : mean / 4 + static_cast<long long>((state >> 8) % (mean * 7 / 4));
        size = std::min(size, left);
        left -= size;
        fs::path folder = root / ("d" + std::to_string(i / 1000)) / ("s" + std::to_string(i / 100 % 10));
        if (i % 100 == 0)
            fs::create_directories(folder);
        std::ofstream out(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary);
        while (size > 0) {
            const long long n = std::min<long long>(size, static_cast<long long>(block.size()));
            out.write(block.data(), n);
            size -= n;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "make" && argc == 5) {
            MakeTree(argv[2], std::atol(argv[3]), std::atoll(argv[4]));
        } else if (mode == "copy" && argc == 4) {
            File::CopyFolder(argv[2], argv[3], false);
        } else if (mode == "measured-copy" && argc == 4) {
            const File::CListedFolder tree(argv[2]);
            File::CopyFolder(tree, argv[3], false);
            std::printf("%llu\n", static_cast<unsigned long long>(tree.Bytes()));
        } else if (mode == "size" && argc == 3) {
            std::printf("%lld\n", static_cast<long long>(File::GetFolderSize(argv[2])));
        } else {
            std::fprintf(stderr,
                         "usage: %s make <folder> <files> <bytes> | copy <source> <target> | measured-copy <source> "
                         "<target> | size <folder>\n",
                         argv[0]);
            return 2;
        }
    } catch (const CException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
