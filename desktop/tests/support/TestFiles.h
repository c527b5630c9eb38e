#pragma once
// Files the tests make and read: temporary folders (foundation's test kit), whole files and the
// start of an Office document, and a poll for what another program or thread does. Shared by the
// desktop tests and the course-store tests above them.

#include "foundation/tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using Tamrovel::Testing::CTempFolder;

// The bytes of a file ("" when it cannot be read).
std::string ReadBytes(const std::filesystem::path& path);
// Writes the file whole, making its folder; throws when it cannot.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// A file with the bytes, its folders made.
std::filesystem::path MakeFile(const std::filesystem::path& path, const std::string& bytes = "x");
// The start of a compound Office file, enough for the file to count as an Office document.
std::string FakeOfficeBytes();

// Polls until the condition holds (false after 20 s).
template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 400; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}
