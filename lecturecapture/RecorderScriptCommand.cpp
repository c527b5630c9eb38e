/*
 * Builds the call texts a recording stores, such as "SetScale(800, 600)". AppendTimeArgument then
 * adds the millisecond part of a time as the call's last argument.
 */
#include "lecturecapture/RecorderScriptCommand.h"

#include "foundation/StringUtil.h"
#include "lecturecapture/ProjectSetting.h"

namespace Tamrovel::Recorder::RecorderScriptCommand {

namespace {

// A page name as a script string: the player runs these commands, and pres.xml may have been
// edited since the import checked its names.
std::string JsQuoted(std::string_view text, char quote)
{
    // The text goes through EscapeJsString first; a backslash is then added before each ' only
    // when the quote is ', so page a'b becomes 'a\'b' in NavigateSlide, while GoNext's "-quoted
    // form leaves it alone.
    std::string escaped;
    for (const char c : CProjectSetting::EscapeJsString(text)) {
        if (c == '\'' && quote == '\'')
            escaped += '\\';
        escaped += c;
    }
    return quote + escaped + quote;
}

}  // namespace

std::string GoNext(std::string_view page)
{
    return "GoNext(" + JsQuoted(page, '"') + ")";
}

std::string NavigateSlide(std::string_view page)
{
    return "NavigateSlide(" + JsQuoted(page, '\'') + ")";
}

std::string ChangePage()
{
    return "ChangePage(\"ppt/fullscreen.htm\")";
}

std::string SetMouseHotSpot(int x, int y)
{
    return "SetMouseHotSpot(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

std::string SetScale(int w, int h)
{
    return "SetScale(" + std::to_string(w) + ", " + std::to_string(h) + ")";
}

std::string ShowMouse(bool show)
{
    return show ? "ShowMouse(true)" : "ShowMouse(false)";
}

std::string MoveMouse(int x, int y)
{
    return "MoveMouse(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Examples: SetScale(800, 600) at t 12345 gives SetScale(800, 600,345), and MoveMouse(1, 2) at t 7
// gives MoveMouse(1, 2,7). Only t mod 1000 is kept.
std::string AppendTimeArgument(std::string_view command, long long t)
{
    std::string text = Trim(command);
    if (text.empty() || text.back() != ')')
        return text;
    text.pop_back();
    // An empty argument list gets no comma, so a call such as F() becomes F(345).
    if (text.empty() || text.back() != '(')
        text += ',';
    return text + std::to_string(t % 1000) + ")";
}

}  // namespace Tamrovel::Recorder::RecorderScriptCommand
