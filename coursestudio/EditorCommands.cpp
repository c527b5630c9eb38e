/*
 * Builds the HTML the editor's insert commands put into a page and the entries of its font boxes.
 * Every caller-supplied text passes through EscapeHtml before it lands in an attribute or element;
 * BlueLink is the shared blue, hand-cursor wrapper behind the popup-help and in-site links. The
 * two font lists are built once on first call and returned by reference, so a caller may hold on
 * to them.
 */
#include "coursestudio/EditorCommands.h"

#include "coursestore/PageUtil.h"
#include "foundation/StringUtil.h"

using Tamrovel::EscapeHtml;

const std::vector<std::pair<std::string, std::string>>& EditorFontNames()
{
    // C++ runs this initializer only on the first call; the first four entries show a short name
    // but pass the family name as value.
    static const std::vector<std::pair<std::string, std::string>> names = [] {
        std::vector<std::pair<std::string, std::string>> list = {
            {"宋体", "宋体"},
            {"黑体", "黑体"},
            {"楷体", "楷体_GB2312"},
            {"仿宋", "仿宋_GB2312"},
        };
        // The remaining families show and pass the same name.
        for (const char* name : {"隶书",
                                 "幼圆",
                                 "新宋体",
                                 "细明体",
                                 "Arial",
                                 "Arial Black",
                                 "Arial Narrow",
                                 "Bradley Hand ITC",
                                 "Brush Script MT",
                                 "Century Gothic",
                                 "Comic Sans MS",
                                 "Courier",
                                 "Courier New",
                                 "MS Sans Serif",
                                 "Script",
                                 "System",
                                 "Times New Roman",
                                 "Viner Hand ITC",
                                 "Verdana",
                                 "Wide Latin",
                                 "Wingdings"})
            list.emplace_back(name, name);
        return list;
    }();
    return names;
}

const std::vector<std::pair<std::string, std::string>>& EditorFontSizes()
{
    // Values are HTML font sizes, largest Chinese size highest: 一号 gives 7, 七号 gives 1.
    static const std::vector<std::pair<std::string, std::string>> sizes = {
        {"一号", "7"}, {"二号", "6"}, {"三号", "5"}, {"四号", "4"}, {"五号", "3"}, {"六号", "2"}, {"七号", "1"}};
    return sizes;
}

std::string PictureSnippet(std::string_view path)
{
    // The path sits inside a double-quoted attribute, hence the escaping.
    return "<img src =\"" + EscapeHtml(path) + "\">";
}

std::string FlashSnippet(std::string_view path)
{
    // The size is fixed at 320 by 240; the tabs are only whitespace between attributes.
    return "<embed src=\"" + EscapeHtml(path) +
           "\" style=\"width:320px;height:240px;\" quality=\"high\" \t\t\t\t\t"
           "pluginspage=\"https://www.adobe.com/products/flashplayer/end-of-life.html\" \t\t\t\t\t"
           "type=\"application/x-shockwave-flash\"></embed>";
}

std::string VideoSnippet(std::string_view source, bool autoPlay, bool showControls)
{
    // Example: autoPlay true and showControls false give autostart="true" controls="ImageWindow";
    // with controls the value becomes "ImageWindow,ControlPanel".
    return "<embed src=\"" + EscapeHtml(source) + "\" width=\"320\" height=\"240\" autostart=\"" +
           (autoPlay ? "true" : "false") + "\" controls=\"ImageWindow" + (showControls ? ",ControlPanel" : "") +
           "\"></embed>";
}

std::string FileLinkSnippet(std::string_view address, std::string_view fileName)
{
    return "<a id=\"innerfile\" href=\"" + EscapeHtml(address) + "\">" + EscapeHtml(fileName) + "</a>";
}

std::string TableSnippet(int rows, int columns, std::string_view width, std::string_view cellSpacing,
                         std::string_view cellPadding, std::string_view borderColour, std::string_view backColour,
                         std::string_view border)
{
    // Each attribute value is escaped separately; zero or negative rows give a table with no rows,
    // zero columns give empty rows.
    std::string html = "<table width=\"" + EscapeHtml(width) + "\" cellspacing=\"" + EscapeHtml(cellSpacing) +
                       "\" cellpadding=\"" + EscapeHtml(cellPadding) + "\" bordercolor=\"" + EscapeHtml(borderColour) +
                       "\" bgcolor=\"" + EscapeHtml(backColour) + "\" border=\"" + EscapeHtml(border) + "\">";
    for (int row = 0; row < rows; ++row) {
        html += "<tr>";
        for (int column = 0; column < columns; ++column)
            html += "<td>&nbsp;</td>";
        html += "</tr>";
    }
    return html + "</table>";
}

std::string MarqueeSnippet(std::string_view text)
{
    // An empty text inserts nothing rather than an empty marquee.
    return text.empty() ? std::string() : "<marquee>" + EscapeHtml(text) + "</marquee>";
}

namespace {

std::string BlueLink(std::string_view attributes, std::string_view selectedText)
{
    // attributes is inserted unescaped, so callers pass attribute text whose values they have
    // escaped already; only the selected text is escaped here.
    return "<a " + std::string(attributes) + " style=\"{cursor:hand}\"><font\t\t\t\t\t\t\t\t\t color=\"#0000FF\">" +
           EscapeHtml(selectedText) + "</font></a>";
}

}  // namespace

std::string PopupHelpSnippet(std::string_view helpText, std::string_view selectedText)
{
    // The help becomes the link's title attribute, shown when hovering; empty help inserts
    // nothing.
    return helpText.empty() ? std::string() : BlueLink("title=\"" + EscapeHtml(helpText) + "\"", selectedText);
}

std::string HelpPictureSnippet(std::string_view picturePath, std::string_view helpText)
{
    // Without help text no picture is inserted at all.
    if (helpText.empty())
        return {};
    return "<img src=\"" + EscapeHtml(picturePath) + "\" style=\"{cursor:hand}\" alt=\"" + EscapeHtml(helpText) + "\">";
}

std::string InSiteLinkSnippet(std::string_view target, std::string_view selectedText)
{
    return BlueLink("id=\"innerlink\" href=\"" + EscapeHtml(target) + "\"", selectedText);
}

std::string InSiteLinkTarget(std::string_view target, std::string_view nodeResourceFolder)
{
    // Targets that are not local file links are kept exactly as typed.
    if (!Tamrovel::IsLocalFileLink(target))
        return std::string(target);
    // MakeRelativeLink gives the path relative to the NodeResource folder; the leading ../ climbs
    // out of the page's own folder to reach it.
    return "../" + Tamrovel::MakeRelativeLink(target, std::string(nodeResourceFolder));
}
