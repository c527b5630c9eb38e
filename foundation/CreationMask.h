#pragma once
// The process's umask (the bits creation takes from a new file's or folder's mode).

#include <optional>
#include <sys/types.h>

namespace Tamrovel::File {

// Read once, without setting it (setting and putting it back would change it for the other
// threads meanwhile); empty when it cannot be read, and each caller then assumes what is safe for
// its use.
std::optional<mode_t> CreationMask();

}  // namespace Tamrovel::File
