// AsfStamp -in <raw stream> -out <final stream> -script <script file>
//         [-title <text>] [-author <text>] [-copyright <text>] [-rating <text>] [-description <text>]
// The texts (UTF-8) are the display information of the final stream; with none of them given the
// raw stream's stays. Exit code 0 when the final stream was written; otherwise the reason goes to
// standard error and no final stream is left.

#include "tools/asfstamp/StampScript.h"

#include "foundation/TextLocale.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage = "usage: AsfStamp -in <stream> -out <stream> -script <script file> [-title <text>] "
                               "[-author <text>] [-copyright <text>] [-rating <text>] [-description <text>]\n";

}  // namespace

int main(int argc, char** argv)
{
    Tamrovel::SetTextLocale();
    std::string in, out, script;
    Tamrovel::Asf::ContentDescription texts;
    bool bDisplay = false;
    const std::pair<const char*, std::string*> paths[] = {{"-in", &in}, {"-out", &out}, {"-script", &script}};
    const std::pair<const char*, std::string*> display[] = {{"-title", &texts.title},
                                                            {"-author", &texts.author},
                                                            {"-copyright", &texts.copyright},
                                                            {"-rating", &texts.rating},
                                                            {"-description", &texts.description}};
    for (int i = 1; i < argc; ++i) {
        std::string* path = nullptr;
        std::string* text = nullptr;
        for (const auto& [name, value] : paths)
            if (std::strcmp(argv[i], name) == 0)
                path = value;
        for (const auto& [name, value] : display)
            if (std::strcmp(argv[i], name) == 0)
                text = value;
        if ((!path && !text) || i + 1 >= argc) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
        std::string* target = path ? path : text;
        *target = argv[++i];
        bDisplay = bDisplay || text;
        // A command line built the Windows way may leave the quotes around a path.
        if (path && path->size() >= 2 && path->front() == '"' && path->back() == '"')
            *path = path->substr(1, path->size() - 2);
    }
    if (in.empty() || out.empty() || script.empty()) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    try {
        Tamrovel::Asf::StampStream(in, out, script, bDisplay ? std::optional(texts) : std::nullopt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AsfStamp: %s\n", e.what());
        return 1;
    }
    return 0;
}
