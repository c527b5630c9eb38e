#pragma once
// A write that failed for lack of space, told to the teacher with the folder it could not write.

#include "foundation/Exception.h"

#include <exception>
#include <filesystem>

// A write that failed for lack of space; the text names the folder. The operation undoes what it
// made before it tells the user.
class CNoSpaceException : public Tamrovel::CRunException {
public:
    explicit CNoSpaceException(const std::filesystem::path& folder);
};

// Whether the failure is one of a full disk: a CNoSpaceException, or a file failure whose cause
// Tamrovel::File::IsNoSpace names.
bool IsNoSpace(const std::exception& error);
// Throws CNoSpaceException for the folder when the failure is one of a full disk.
void RethrowIfNoSpace(const std::exception& error, const std::filesystem::path& folder);
