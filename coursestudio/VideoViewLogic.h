#pragma once
// The video preview without its window: the outline titles of the recording, its two script
// command lists, the markers and script commands carried by the stream, and which slide script
// runs when the play position passes a command's time.
//
// A recording's folder: Template.prj ([OutputStream] FileName: the stream's base name),
// <name>.asf, ppt.htm (the slide page), CourseInfo/Outline.js and CourseInfo/s.esf.

#include "foundation/AsfFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class IUserPrompt;

class CVideoViewLogic {
public:
    // What ShowNode found in the folder; the window reports the texts.
    struct Loaded {
        bool bScriptRead = false;
        bool bOutlineRead = false;
        std::filesystem::path stream;  // empty: "没有找到视频文件!"
        std::filesystem::path slides;
        std::string status;  // shown in the status line ("" none)
    };

    // Reads the recording: a missing or unreadable script leaves the lists empty and the stream
    // still plays; the status line says so.
    Loaded Load(const std::filesystem::path& folder);

    // The titles of the outline script: each line holding "g_arrOutlineName[ g_arrOutlineName.length ]",
    // the text between its first and last double quote, its escapes undone (OutlineTitleOf).
    bool LoadOutline(const std::filesystem::path& path);
    // The slide script for a script command's type text ("" for none): "-1" is the first main
    // command, "0" the first pointer command.
    std::string RunScriptCommand(const std::string& type) const;

    // The stream's script commands and markers (times in ms from the start of play).
    void SetStreamCommands(const std::vector<Tamrovel::Asf::ScriptCommand>& commands,
                           const std::vector<Tamrovel::Asf::Marker>& markers);
    bool ReadStream(const std::filesystem::path& stream);
    // The types of the commands to run now that the player is at position (ms): those passed since
    // the last call; after a seek back, every command up to the new position once, so the page
    // ends on that position's slide.
    std::vector<std::string> Advance(long long position);
    // The start of the marker (0-based) in ms; -1 when there is no such marker.
    long long GetMarkerTime(size_t marker) const;
    // The marker playing at position: the last one that started, -1 before the first.
    int MarkerAt(long long position) const;

    // Where the view's controls sit in a client area of cx by cy pixels.
    struct Rect {
        int x, y, width, height;
        bool operator==(const Rect&) const = default;
    };
    struct Layout {
        Rect player, status, playerFrame, caption, outline, outlineFrame, slides;
        Rect buttons[4];  // play, pause, stop, full screen
    };
    static Layout PlaceControls(int cx, int cy);

    const std::vector<std::string>& GetOutline() const { return m_outline; }
    std::vector<std::string>& Commands() { return m_commands; }
    std::vector<std::string>& PointerCommands() { return m_pointerCommands; }

private:
    struct Timed {
        long long time;
        std::string type;
    };

    std::vector<std::string> m_outline;
    std::vector<std::string> m_commands;
    std::vector<std::string> m_pointerCommands;
    std::vector<Timed> m_stream;
    std::vector<long long> m_markers;
    long long m_nLastPosition = -1;
    size_t m_nNext = 0;
};
