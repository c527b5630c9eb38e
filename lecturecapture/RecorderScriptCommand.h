#pragma once
// The script-command texts a recording stores and the course player replays, and the time
// argument put into each.

#include <string>
#include <string_view>

namespace Tamrovel::Recorder::RecorderScriptCommand {

std::string GoNext(std::string_view page);
std::string NavigateSlide(std::string_view page);
// The full-screen page of the slide folder.
std::string ChangePage();
std::string SetMouseHotSpot(int x, int y);
std::string SetScale(int w, int h);
std::string ShowMouse(bool show);
std::string MoveMouse(int x, int y);

// The trimmed command with ",<t mod 1000>" put before its closing ")" (no comma after "(");
// a command not ending in ")" stays as it is.
std::string AppendTimeArgument(std::string_view command, long long t);

}  // namespace Tamrovel::Recorder::RecorderScriptCommand
