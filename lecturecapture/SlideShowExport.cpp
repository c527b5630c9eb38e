/*
 * Builds a folder that plays as a slide show in a browser, from one PNG per slide.
 * WriteSlideShowFolder creates the folder and takes the slide size from the first picture. For
 * each slide it then places the picture, writes the page, and adds a line to the outline and an
 * entry to pres.xml. After the loop it writes outline.htm, pres.xml, script.js, frame.htm and
 * fullscreen.htm, and last the linking page. Pages, outline links and the list in script.js all
 * use PictureName and SlidePageName, so the script finds the current slide by its file name.
 */
#include "lecturecapture/SlideShowExport.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

#include <fstream>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder {

namespace {

// Pages run in quirks mode (no DOCTYPE), as the exported shows did: the rewriter's script sets
// lengths without units.
const char* const kHead = "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n";

std::string HtmlText(const std::string& utf8)
{
    return EscapeHtml(utf8);
}

// Width and height from the PNG header; 4:3 when it cannot be read.
std::pair<unsigned, unsigned> PictureSize(const fs::path& png)
{
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Only bytes 1 to 3 are checked against the PNG signature; a file that is missing, is shorter
    // than 24 bytes or is not PNG gets 960 by 720.
    if (in.gcount() != sizeof head || head[1] != 'P' || head[2] != 'N' || head[3] != 'G')
        return {960, 720};
    auto be32 = [&](int at) {
        return (unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) |
               unsigned(head[at + 3]);
    };
    // Width and height sit big-endian at bytes 16 and 20, inside the IHDR chunk: bytes 00 00 03 C0
    // at offset 16 give 960. A zero in either gives the 4:3 fallback.
    const unsigned w = be32(16), h = be32(20);
    return (w && h) ? std::make_pair(w, h) : std::make_pair(960u, 720u);
}

std::string PictureName(size_t number)
{
    // Slide 7 gives slide0007.png; numbers past 9999 only make the name longer, since 04 is a
    // minimum width.
    return FormatText("slide%04zu.png", number);
}

// For count 2 the list is "slide0001.htm", "slide0002.htm". CurrentSlideIndex matches the page's
// file name against it ignoring case and gives -1 when nothing matches, so a click there opens the
// first slide; going past the last slide calls parent.EndOfShow. FitSlide keeps the ratio: in a
// 1600 by 900 window with 960 by 720 slides, 1600*720 > 900*960, so the slide becomes 1200 by 900.
std::string ShowScript(size_t count, unsigned width, unsigned height)
{
    std::string list;
    for (size_t i = 1; i <= count; ++i)
        list += std::string(i > 1 ? ", " : "") + "\"" + SlidePageName(i) + "\"";
    // clang-format off
    return
        "// 幻灯片放映脚本\n"
        "var gSlides = new Array(" + list + ");\n"
        "var gSlideWidth = " + std::to_string(width) + ";\n"
        "var gSlideHeight = " + std::to_string(height) + ";\n"
        "var gSldStack = true;\n"
        "var g_animUseRuntime = false;\n"
        "var g_animMainSequence = null;\n"
        "var g_animManager = null;\n"
        "\n"
        "// The inline pixel sizes Internet Explorer gave every style.\n"
        "if (typeof CSSStyleDeclaration != \"undefined\" && !(\"pixelWidth\" in CSSStyleDeclaration.prototype))\n"
        "{\n"
        "   Object.defineProperty(CSSStyleDeclaration.prototype, \"pixelWidth\", {\n"
        "      get: function() { return parseInt(this.width) || 0; },\n"
        "      set: function(v) { this.width = v + \"px\"; } });\n"
        "   Object.defineProperty(CSSStyleDeclaration.prototype, \"pixelHeight\", {\n"
        "      get: function() { return parseInt(this.height) || 0; },\n"
        "      set: function(v) { this.height = v + \"px\"; } });\n"
        "}\n"
        "\n"
        "function CurrentSlideIndex()\n"
        "{\n"
        "   var name = decodeURIComponent(location.pathname.substring(location.pathname.lastIndexOf(\"/\") + 1));\n"
        "   for (var i = 0; i < gSlides.length; i++)\n"
        "      if (gSlides[i].toLowerCase() == name.toLowerCase()) return i;\n"
        "   return -1;\n"
        "}\n"
        "\n"
        "function GoToSlide(i)\n"
        "{\n"
        "   if (i < 0) return;\n"
        "   if (i >= gSlides.length) { EndShow(); return; }\n"
        "   location.href = gSlides[i];\n"
        "}\n"
        "\n"
        "// The slide keeps its proportions and fills the window.\n"
        "function FitSlide()\n"
        "{\n"
        "   var obj = document.getElementById(\"SlideObj\");\n"
        "   var w = window.innerWidth, h = window.innerHeight;\n"
        "   if (w * gSlideHeight > h * gSlideWidth) w = Math.round(h * gSlideWidth / gSlideHeight);\n"
        "   else h = Math.round(w * gSlideHeight / gSlideWidth);\n"
        "   obj.style.width = w + \"px\";\n"
        "   obj.style.height = h + \"px\";\n"
        "}\n"
        "\n"
        "function LoadSld()\n"
        "{\n"
        "   FitSlide();\n"
        "   window.onresize = FitSlide;\n"
        "   document.onclick = DocumentOnClick;\n"
        "   document.onkeydown = _KPH;\n"
        "   document.oncontextmenu=parent._CM;\n"
        "}\n"
        "\n"
        "function DocumentOnClick()\n"
        "{\n"
        "   if (AM_ShowShapes()) return;\n"
        "   GoToSlide(CurrentSlideIndex() + 1);\n"
        "}\n"
        "\n"
        "function EndShow()\n"
        "{\n"
        "   if (parent.EndOfShow) parent.EndOfShow();\n"
        "}\n"
        "\n"
        "function AM_Peek()\n"
        "{\n"
        "   return false;\n"
        "}\n"
        "\n"
        "function AM_ShowShapes()\n"
        "{\n"
        "   return false;\n"
        "}\n"
        "\n"
        "function _KPH()\n"
        "{\n"
        "   var key = event.keyCode;\n"
        "   if (key == 27) { if (parent.parent.ToggleFullScreen) parent.parent.ToggleFullScreen(false); return; }\n"
        "   if (key == 37 || key == 33 || key == 8) GoToSlide(CurrentSlideIndex() - 1);\n"
        "   else GoToSlide(CurrentSlideIndex() + 1);\n"
        "}\n";
    // clang-format on
}

// Script and pages are CP936 with CR LF, as the exported shows were; a character CP936 cannot
// hold becomes a character reference.
std::string ToWindowsCp936(const std::string& utf8)
{
    return File::ToWindowsLineEnds(ToCp936CharRefs(utf8));
}

// A picture made for this show is moved into place; others are copied.
void PlacePicture(const ExportSlide& slide, const fs::path& target, std::error_code& ec)
{
    if (slide.movable) {
        fs::rename(slide.picture, target, ec);
        if (!ec)
            return;
    }
    // When the move fails, or the picture is not movable, it is copied instead. Clearing ec first
    // leaves only the copy's result for the caller, and an existing target is overwritten.
    ec.clear();
    fs::copy_file(slide.picture, target, fs::copy_options::overwrite_existing, ec);
}

void WriteText(const fs::path& file, const std::string& utf8)
{
    File::WriteWholeFile(file, ToWindowsCp936(utf8), File::CAtomicFile::Flush::No);
}

}  // namespace

std::string SlidePageName(size_t number)
{
    // Slide 12 gives slide0012.htm; the same name appears in the outline links, pres.xml, the list
    // in script.js and the page's file name.
    return FormatText("slide%04zu.htm", number);
}

void WriteSlideShowFolder(const std::vector<ExportSlide>& slides, const fs::path& page, const fs::path& folder,
                          const std::string& showTitle)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw CRunException("无法创建文件夹 " + folder.string() + " ！(" + ec.message() + ")");
    const size_t count = slides.size();
    // Every page takes the first picture's size; an empty show uses 960 by 720, which script.js
    // also receives.
    const auto [width, height] = count ? PictureSize(slides[0].picture) : std::make_pair(960u, 720u);
    const std::string title = "<title>" + HtmlText(showTitle) + "</title>\n";

    std::string outline = kHead + title + "</head>\n<body>\n";
    std::string list = "<xml xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
                       " xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\">\n <p:presentation>\n";
    // Slides are numbered from 1, so slide i uses slides[i - 1]. A picture that cannot be placed
    // throws before its page is written, and the slides already done stay in the folder.
    for (size_t i = 1; i <= count; ++i) {
        const std::string pageName = SlidePageName(i);
        const std::string picture = PictureName(i);
        PlacePicture(slides[i - 1], folder / picture, ec);
        if (ec)
            throw CRunException("无法写入文件 " + (folder / picture).string() + " ！(" + ec.message() + ")");
        std::string titleHtml;
        // Each line of the title is escaped, and the lines are joined by <br>.
        for (const std::string& line : SplitLines(slides[i - 1].title))
            titleHtml += (titleHtml.empty() ? "" : "<br>") + HtmlText(line);
        // Outline links target the PPTSld frame, which both frame.htm and fullscreen.htm declare.
        outline += "<div id=\"PPTL" + std::to_string(i) + "\"><a href=\"" + pageName + "\" target=\"PPTSld\">" +
                   titleHtml + "</a></div>\n";
        list += "  <p:slide id=\"" + std::to_string(i) + "\" href=\"" + pageName + "\"/>\n";
        // The page starts SlideObj at the picture's pixel size and runs LoadSld on load, which
        // refits it to the window; the picture stretches to fill SlideObj.
        WriteText(folder / pageName,
                  std::string(kHead) + "<title>" + HtmlText(showTitle) + " - " + std::to_string(i) +
                      "</title>\n<script src=\"script.js\"></script>\n</head>\n"
                      "<body style=\"margin:0px;background:#000000;overflow:hidden\" onload=\"LoadSld()\">\n"
                      "<div id=\"SlideObj\" style=\"position:absolute;left:0px;top:0px;width:" +
                      std::to_string(width) + "px;height:" + std::to_string(height) +
                      "px;overflow:hidden\">\n<img src=\"" + picture +
                      "\" style=\"position:absolute;left:0px;top:0px;width:100%;height:100%\" alt=\"\">\n"
                      "</div>\n</body>\n</html>\n");
    }
    outline += "</body>\n</html>\n";
    list += " </p:presentation>\n</xml>\n";
    // An empty show points both frame sets at about:blank.
    const std::string first = count ? SlidePageName(1) : "about:blank";
    WriteText(folder / "outline.htm", outline);
    // pres.xml only gets CR LF line ends, without the CP936 step, because it holds nothing but
    // fixed markup, numbers and page names.
    File::WriteWholeFile(folder / "pres.xml", File::ToWindowsLineEnds(list), File::CAtomicFile::Flush::No);
    WriteText(folder / "script.js", ShowScript(count, width, height));
    WriteText(folder / "frame.htm", kHead + title +
                                        "</head>\n<frameset cols=\"25%,*\">\n<frame src=\"outline.htm\" name=\"PPTOtl\">\n"
                                        "<frame src=\"" +
                                        first + "\" name=\"PPTSld\">\n</frameset>\n</html>\n");
    WriteText(folder / "fullscreen.htm",
              kHead + title +
                  "<script>\nfunction ToggleFullScreen(on) { if (parent != window && parent.ToggleFullScreen) "
                  "parent.ToggleFullScreen(on); }\nfunction _CM() { return false; }\n</script>\n</head>\n"
                  "<frameset rows=\"*\" frameborder=\"0\" border=\"0\">\n<frame src=\"" +
                  first + "\" name=\"PPTSld\" scrolling=\"no\" noresize>\n</frameset>\n</html>\n");
    // The link is relative and uses only the folder's last name, so it resolves when page sits in
    // the folder's parent directory; it opens fullscreen.htm.
    WriteText(page, kHead + title + "</head>\n<body>\n<p><a href=\"" + HtmlText(folder.filename().string()) +
                        "/fullscreen.htm\">" + HtmlText(showTitle) + "</a></p>\n</body>\n</html>\n");
}

}  // namespace Tamrovel::Recorder
