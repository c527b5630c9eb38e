/*
 * Reads the umask once from the "Umask:" line of /proc/self/status, in a function-local static
 * whose initialisation runs once even with concurrent callers.
 */
#include "foundation/CreationMask.h"

#include <cstdio>

namespace Tamrovel::File {

std::optional<mode_t> CreationMask()
{
    static const std::optional<mode_t> mask = []() -> std::optional<mode_t> {
        std::FILE* status = std::fopen("/proc/self/status", "re");
        if (!status)
            return std::nullopt;
        std::optional<mode_t> value;
        char line[256];
        unsigned bits = 0;
        // Stops at the first line that parses; a value above 07777 is not taken as a mask, so the
        // result stays empty.
        while (!value && std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &bits) == 1 && bits <= 07777)
                value = static_cast<mode_t>(bits);
        std::fclose(status);
        return value;
    }();
    return mask;
}

}  // namespace Tamrovel::File
