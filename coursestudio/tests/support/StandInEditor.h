#pragma once
// A stand-in for the desktop's programs that edit documents, for the window tests of outside
// editing: in a private desktop (XDG data and configuration folders of its own), the default
// program of pages, text, Office documents, PDF files and archives is a script that writes the
// content it was given over the file it opens, as a teacher saving her edits would, and notes which
// file that was. Made at the start of main, before anything reads the desktop's file types, it
// stays for the test program.

#include "foundation/tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <string>

class CStandInEditor {
public:
    CStandInEditor();

    // The bytes the next file the stand-in opens becomes.
    void SetNextContent(const std::string& bytes);
    // Lets events flow until the stand-in has written the file since the last SetNextContent;
    // false when the limit passed first.
    bool WaitForEdit(const std::filesystem::path& file, std::chrono::milliseconds limit) const;

private:
    Tamrovel::Testing::CTempFolder m_folder;
};
