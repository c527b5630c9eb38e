// AsfStamp -in <raw stream> -out <final stream> -script <script file>
// Exit code 0 when the final stream was written; otherwise the reason goes to standard error and
// no final stream is left.

#include "tools/asfstamp/StampScript.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string in, out, script;
    for (int i = 1; i < argc; ++i) {
        std::string* target = nullptr;
        if (std::strcmp(argv[i], "-in") == 0)
            target = &in;
        else if (std::strcmp(argv[i], "-out") == 0)
            target = &out;
        else if (std::strcmp(argv[i], "-script") == 0)
            target = &script;
        if (!target || i + 1 >= argc) {
            std::fprintf(stderr, "usage: AsfStamp -in <stream> -out <stream> -script <script file>\n");
            return 2;
        }
        *target = argv[++i];
        // A command line built the Windows way may leave the quotes around a path.
        if (target->size() >= 2 && target->front() == '"' && target->back() == '"')
            *target = target->substr(1, target->size() - 2);
    }
    if (in.empty() || out.empty() || script.empty()) {
        std::fprintf(stderr, "usage: AsfStamp -in <stream> -out <stream> -script <script file>\n");
        return 2;
    }
    try {
        Tamrovel::Asf::StampStream(in, out, script);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AsfStamp: %s\n", e.what());
        return 1;
    }
    return 0;
}
