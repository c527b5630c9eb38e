// ScriptTidy <path of script.js>
// Exit status 0 when the script was rewritten, 1 when there was no script at the path or it could
// not be rewritten (the reason goes to standard error and the script stays as it was).

#include "scripttidy/ScriptTidy.h"

#include "foundation/TextLocale.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    Tamrovel::SetTextLocale();
    const std::filesystem::path path = Tamrovel::ScriptTidy::ScriptTidyCommandLine(argc, argv);
    try {
        if (path.empty() || !Tamrovel::ScriptTidy::RewriteScriptJs(path)) {
            std::fprintf(stderr, "ScriptTidy: no script at \"%s\"\n", path.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ScriptTidy: %s\n", e.what());
        return 1;
    }
    return 0;
}
