/*
 * Writes a /bin/sh script that first writes each argument on its own line to argsFile, then runs
 * body, and marks it executable by its owner.
 */
#include "StandInProgram.h"

#include "TestFiles.h"

namespace fs = std::filesystem;

std::string MakeStandInProgram(const fs::path& path, const fs::path& argsFile, const std::string& body)
{
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + argsFile.string() + "\"\n" +
                               body;
    MakeFile(path, script);
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
}
