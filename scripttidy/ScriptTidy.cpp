/*
 * Builds the new script as text: the fixed JavaScript of kAddedFunctions goes first, then each
 * line of the old script is scanned for the patterns of kPatterns and patched by ApplyPatch. All
 * searching goes through FindInLine, which walks the CP936 text one character at a time. A patch
 * found on one line stays pending until it succeeds, so a brace on a later line still gets
 * patched. RewriteScriptJs reads and writes the file around RewriteScriptText, and
 * ScriptTidyCommandLine joins the arguments into the path.
 */
#include "scripttidy/ScriptTidy.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/TextFile.h"

namespace Tamrovel::ScriptTidy {

namespace {

// clang-format off
const char* const kAddedFunctions[] = {
    "var g_xHotSpot = 0;",
    "var g_yHotSpot = 0;",
    "function SetMouseHotSpot(x, y)",
    "{",
    "   g_xHotSpot = x;",
    "   g_yHotSpot = y;",
    "}",
    "function CreateMouseDiv()",
    "{",
    "   var newDivobj;",
    "   newDivobj = document.createElement(\"Div\");",
    "   document.all.SlideObj.insertBefore(newDivobj, document.all.SlideObj.firstChild);",
    "   newDivobj.id = \"mouseDiv\";",
    "   newDivobj.style.position = \"relative\";",
    "   newDivobj.style.top = -100;",
    "   newDivobj.style.zIndex = 1000;",
    "   newDivobj.innerHTML = \"<img src='mouse.gif'>\";",
    "}",
    "function MoveMouse(intX, intY, intScaleX, intScaleY)",
    "{",
    "   if (document.all.mouseDiv)",
    "   {",
    "       var intMaxX = document.all.SlideObj.style.pixelWidth - document.all.mouseDiv.style.pixelWidth;",
    "       var intMaxY = document.all.SlideObj.style.pixelHeight - document.all.mouseDiv.style.pixelHeight;",
    "       var intRealX = intX * intMaxX / intScaleX;",
    "       var intRealY = intY * intMaxY / intScaleY;",
    "       if (intRealX < 0 || intRealX > intMaxX) intRealX = -1000;",
    "       if (intRealY < 0 || intRealY > intMaxY) intRealY = -1000;",
    "       document.all.mouseDiv.style.left = intRealX - g_xHotSpot;",
    "       document.all.mouseDiv.style.top = intRealY - g_yHotSpot;",
    "   }",
    "}",
    "function DocumentOnClick()",
    "{",
    "   if (SlideObj.clicktype == \"1\")",
    "   {",
    "       DocumentOnClick1();",
    "   }",
    "   else",
    "   {",
    "       event.cancelBubble = true;",
    "       return false;",
    "   }",
    "}",
    "function ShowMouse(blnShowMouse)",
    "{",
    "   if (blnShowMouse)",
    "       document.all.mouseDiv.style.display = \"\";",
    "   else",
    "       document.all.mouseDiv.style.display = \"none\";",
    "}",
    "function GoNext(){",
    "   SlideObj.clicktype = \"1\";",
    "   SlideObj.click();",
    "   SlideObj.clicktype = \"\";",
    "}",
    "function IsPPTXp()",
    "{",
    "   try",
    "   {",
    "        if (gSldStack) return true;",
    "   }",
    "   catch(e) { return false; }",
    "}",
    "function HasInternalAnimation()",
    "{",
    "   if (IsPPTXp())",
    "       return ( g_animUseRuntime && g_animMainSequence && g_animMainSequence.cangonext );",
    "   else //Version 2000",
    "       return ( g_animManager && ( g_animManager.m_curBuild > 0 ) );",
    "}",
};
// clang-format on

enum Patch { LoadSld, DocumentOnClick, EndShow, ContextMenu, AmShowShapes, Kph, PatchCount };

// Indexed by Patch. On each line only the first pattern found in this order is marked, so the
// order decides which patch a line with two patterns starts.
const char* const kPatterns[PatchCount] = {
    "function LoadSld",         "function DocumentOnClick()",
    "function EndShow()",       "document.oncontextmenu=parent._CM",
    "function AM_ShowShapes()", "function _KPH()",
};

bool IsLeadByte(unsigned char c)
{
    // The CP936 lead-byte range; a byte in it begins a two-byte character whose trail byte is
    // never tested as the start of a match.
    return c >= 0x81 && c <= 0xFE;
}

// Position of the first occurrence of what at or after from that starts on a character of the
// CP936 line; npos when none.
size_t FindInLine(std::string_view line, std::string_view what, size_t from = 0)
{
    for (size_t i = 0; i < line.size();) {
        // When fewer bytes than what remain, compare sees a shorter substring and never reports a
        // match.
        if (i >= from && line.compare(i, what.size(), what) == 0)
            return i;
        // A lead byte that is the line's last byte has no trail byte and advances by one.
        i += (IsLeadByte(static_cast<unsigned char>(line[i])) && i + 1 < line.size()) ? 2 : 1;
    }
    return std::string_view::npos;
}

// The line up to its first "{" followed by the replacement; false when the line has no "{".
bool CutAtBrace(std::string& line, std::string_view replacement, bool keepRest)
{
    const size_t brace = FindInLine(line, "{");
    if (brace == std::string::npos)
        return false;
    // With keepRest true, "function LoadSld(n) {a();" becomes "function LoadSld(n)
    // {CreateMouseDiv();document.body.onkeydown = _KPH;a();"; with keepRest false, everything
    // after the brace is dropped.
    line = line.substr(0, brace) + std::string(replacement) + (keepRest ? line.substr(brace + 1) : std::string());
    return true;
}

// Tries the patch on the line; true when it is done.
bool ApplyPatch(Patch patch, std::string& line)
{
    switch (patch) {
    case LoadSld:
        return CutAtBrace(line, "{CreateMouseDiv();document.body.onkeydown = _KPH;", true);
    case DocumentOnClick: {
        std::string out;
        size_t at = 0;
        // Renames every occurrence on the line, including ones inside longer names: "function
        // DocumentOnClick()" becomes "function DocumentOnClick1()", which the added
        // DocumentOnClick calls when clicktype is "1".
        for (size_t hit; (hit = FindInLine(line, "DocumentOnClick", at)) != std::string::npos;) {
            out += line.substr(at, hit - at) + "DocumentOnClick1";
            at = hit + std::string_view("DocumentOnClick").size();
        }
        line = out + line.substr(at);
        return true;
    }
    case EndShow:
        return CutAtBrace(line, "{return false;", false);
    case ContextMenu: {
        const size_t at = FindInLine(line, kPatterns[ContextMenu]);
        if (at != std::string::npos)
            line.replace(at, std::string_view(kPatterns[ContextMenu]).size(),
                         "document.oncontextmenu=function(){return false};");
        // Done even when the text is not found, so this patch never stays pending.
        return true;
    }
    case AmShowShapes:
        return CutAtBrace(line, "{return AM_Peek();", false);
    case Kph:
        return CutAtBrace(
            line, "{if (event.keyCode == 27) parent.parent.ToggleFullScreen(false); event.returnValue = false; return;",
            false);
    case PatchCount:
        break;
    }
    // PatchCount is no patch and counts as done.
    return true;
}

}  // namespace

std::string RewriteScriptText(std::string_view script)
{
    std::string out;
    // The added functions are written as they stand and are never scanned, so their own
    // DocumentOnClick is not renamed.
    for (const char* line : kAddedFunctions)
        out += std::string(line) + "\r\n";
    // A patch marked here stays marked across lines until ApplyPatch succeeds. Example: "function
    // LoadSld(i)" followed by a line "{" leaves LoadSld pending on the first line and patches the
    // second.
    bool pending[PatchCount] = {};
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        // A final line without "\n" ends the loop; a trailing "\n" adds no empty line, since start
        // then equals the size.
        const size_t next = end == std::string_view::npos ? script.size() : end + 1;
        if (end == std::string_view::npos)
            end = script.size();
        std::string line(script.substr(start, end - start));
        // Only one "\r" directly before the "\n" is dropped, so CR LF and LF input both come out
        // as CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = next;

        for (int p = 0; p < PatchCount; ++p) {
            if (FindInLine(line, kPatterns[p]) != std::string::npos) {
                pending[p] = true;
                break;
            }
        }
        // Every pending patch is tried on this line, including one marked on an earlier line, and
        // is cleared once it succeeds.
        for (int p = 0; p < PatchCount; ++p)
            if (pending[p] && ApplyPatch(static_cast<Patch>(p), line))
                pending[p] = false;
        out += line + "\r\n";
    }
    return out;
}

bool RewriteScriptJs(const std::filesystem::path& path)
{
    std::error_code ec;
    // The error_code overload: a missing path or a folder returns false without throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // The bytes as they stand (RewriteScriptText handles the line ends). A file that cannot be
    // read whole is left as it is, never rewritten from part of it.
    const std::string bytes = File::ReadWholeFile(path);
    // A short read, or a size query that fails, throws before anything is written, so the script
    // is never rewritten from part of its bytes.
    if (bytes.size() != std::filesystem::file_size(path, ec) || ec)
        throw File::CFileException("无法读取文件 %s ！", path.c_str());
    File::WriteWholeFile(path, RewriteScriptText(bytes));
    return true;
}

std::filesystem::path ScriptTidyCommandLine(int argc, const char* const* argv)
{
    std::string text;
    // Arguments are joined with single spaces: {"ScriptTidy", "my", "show.js"} gives "my show.js".
    // With no argument the path is empty.
    for (int i = 1; i < argc; ++i)
        text += (i > 1 ? " " : "") + std::string(argv[i]);
    return text;
}

}  // namespace Tamrovel::ScriptTidy
