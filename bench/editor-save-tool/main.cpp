// The helper of bench/editor-save.
//   make <folder> <count> <bytes>   pictures p0.png ... of about bytes / count bytes each
//   run <folder> <count> <page>     saves a page holding the pictures as an editor save does
//                                   (gathering, copies into res, Content.htm); prints the copies
#include "coursestore/FileUtil.h"
#include "coursestudio/EditorSave.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const std::string mode = argv[1];
    const fs::path folder = argv[2];
    const int count = std::atoi(argv[3]);
    if (mode == "make") {
        const std::string bytes(std::stoull(argv[4]) / count, 'x');
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i)
            std::ofstream(folder / ("p" + std::to_string(i) + ".png"), std::ios::binary) << bytes;
        return 0;
    }
    const fs::path page = argv[4];
    fs::create_directories(page.parent_path());
    std::string content = "<p>页面</p>";
    PageAddresses addresses;
    for (int i = 0; i < count; ++i) {
        const std::string path = (folder / ("p" + std::to_string(i) + ".png")).string();
        content += "<img src=\"" + path + "\">";
        addresses.images.push_back({path, "file://" + path});
    }
    CEditorSave save(page, page.parent_path().parent_path());
    if (!save.Prepare(content, addresses, ""))  // a page that was empty when loaded
        return 1;
    save.CopyResources({});
    if (!save.FailedSources().empty() ||
        !save.Write([&](std::string_view text) { return Tamrovel::TryWriteTextFile(page, text); }))
        return 1;
    std::printf("%zu\n", save.CopyCount());
    return 0;
}
