/*
 * Sets up a private desktop whose default editor for the listed types is a shell script. The
 * constructor writes the script, a hidden desktop entry that runs it, and a mimeapps.list naming
 * that entry, then points XDG_DATA_HOME and XDG_CONFIG_HOME at them. Each edit copies "next" over
 * the opened file and then leaves that file's path in "opened", which WaitForEdit polls.
 */
#include "StandInEditor.h"

#include "promptkit/tests/support/DialogDriver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The types a teacher edits outside: pages, text, Word and Excel documents, PDF files, archives.
const char* const kEditedTypes[] = {
    "text/html",
    "text/plain",
    "application/msword",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/vnd.ms-excel",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/pdf",
    "application/zip",
};

std::string Quoted(const fs::path& path)
{
    // Double quotes keep a temporary path with spaces as one shell word, both in the script and on
    // the Exec line.
    return "\"" + path.string() + "\"";
}

std::string ReadBytes(const fs::path& path)
{
    // A note not written yet reads as an empty string, so the wait goes on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

CStandInEditor::CStandInEditor()
{
    const fs::path next = m_folder / "next";
    const fs::path opened = m_folder / "opened";
    // The note is written whole once the file is: a reader never sees it before the edit.
    const fs::path script = m_folder.Write("editor.sh",
                                           "#!/bin/sh\ncp " + Quoted(next) + " \"$1\" && printf '%s' \"$1\" > " +
                                               Quoted(m_folder / "opened.part") + " && mv " +
                                               Quoted(m_folder / "opened.part") + " " + Quoted(opened) + "\n");
    // The script must be executable before the desktop can start it.
    fs::permissions(script, fs::perms::owner_all);
    std::string types;
    std::string defaults = "[Default Applications]\n";
    for (const char* type : kEditedTypes) {
        types += std::string(type) + ";";
        defaults += std::string(type) + "=suite-stand-in-editor.desktop\n";
    }
    m_folder.Write("data/applications/suite-stand-in-editor.desktop",
                   "[Desktop Entry]\nType=Application\nName=Stand-in Editor\nExec=" + Quoted(script) +
                       " %f\nMimeType=" + types + "\nNoDisplay=true\n");
    m_folder.Write("config/mimeapps.list", defaults);
    ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
}

void CStandInEditor::SetNextContent(const std::string& bytes)
{
    std::error_code ec;
    // The note of an earlier edit is removed first, so the next wait cannot pass on it.
    fs::remove(m_folder / "opened", ec);
    m_folder.Write("next", bytes);
}

bool CStandInEditor::WaitForEdit(const fs::path& file, std::chrono::milliseconds limit) const
{
    const fs::path opened = m_folder / "opened";
    // printf writes the path with no newline, so the note equals file.string() exactly once the
    // script has run on that file.
    return Tamrovel::Test::PumpUntil([&] { return ReadBytes(opened) == file.string(); }, limit);
}
