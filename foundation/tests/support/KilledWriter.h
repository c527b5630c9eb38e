#pragma once
// What a writer killed before its commit leaves: the temporary file of a CAtomicFile for the
// target, or a CTemporaryFolder beside it, made by a child process that ends without cleaning up
// (its process id then names no running process).

#include "foundation/AtomicFile.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace Tamrovel::Testing {

// Runs the work in a child process; the work ends the child with _exit(0) while what it made is
// still held. True when it did.
template <typename Work>
bool RunInChildThatDies(Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when the child left its temporary file.
inline bool LeaveTempOfKilledWriter(const std::filesystem::path& target, std::string_view bytes)
{
    return RunInChildThatDies([&] {
        File::CAtomicFile file(target);
        file.Write(bytes);
        ::_exit(0);  // no destructor: the temporary stays as a kill leaves it
    });
}

// True when the child left its scratch folder, holding the file "work.txt".
inline bool LeaveScratchOfKilledMaker(const std::filesystem::path& target)
{
    return RunInChildThatDies([&] {
        const File::CTemporaryFolder folder(target);
        if (folder.IsValid() && std::ofstream(folder / "work.txt") << "work")
            ::_exit(0);  // no destructor: the folder stays as a kill leaves it
    });
}

}  // namespace Tamrovel::Testing
