#pragma once
// What a writer killed before its commit leaves: the temporary file of a CAtomicFile for the
// target, written by a child process that ends without cleaning up (its process id then names
// no running process).

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace Tamrovel::Testing {

// True when the child left its temporary file.
inline bool LeaveTempOfKilledWriter(const std::filesystem::path& target, std::string_view bytes)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            File::CAtomicFile file(target);
            file.Write(bytes);
            ::_exit(0);  // no destructor: the temporary stays as a kill leaves it
        } catch (...) {
            ::_exit(1);
        }
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace Tamrovel::Testing
