#pragma once
// The HTML editor's command texts without a window: the font boxes' entries and the snippets its
// insert commands put into the page. Every path and text is escaped for its place in the HTML.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// (shown text, value) pairs of the font-name box; the value is the real family name.
const std::vector<std::pair<std::string, std::string>>& EditorFontNames();
// (shown text, value) pairs of the font-size box; entry kDefaultFontSize (三号, 5) is selected first.
const std::vector<std::pair<std::string, std::string>>& EditorFontSizes();
inline constexpr int kDefaultFontSize = 2;

std::string PictureSnippet(std::string_view path);
std::string FlashSnippet(std::string_view path);
std::string VideoSnippet(std::string_view source, bool autoPlay, bool showControls);
// A link with id "innerfile" to the resource's address, showing the file's name.
std::string FileLinkSnippet(std::string_view address, std::string_view fileName);
std::string TableSnippet(int rows, int columns, std::string_view width, std::string_view cellSpacing,
                         std::string_view cellPadding, std::string_view borderColour, std::string_view backColour,
                         std::string_view border);
// "" for an empty text.
std::string MarqueeSnippet(std::string_view text);
std::string PopupHelpSnippet(std::string_view helpText, std::string_view selectedText);
std::string HelpPictureSnippet(std::string_view picturePath, std::string_view helpText);
std::string InSiteLinkSnippet(std::string_view target, std::string_view selectedText);

// The in-site link dialog's target as the page keeps it: a local file link becomes relative to
// the NodeResource folder seen from the page's folder ("../N7/Content.htm"), letter case kept.
std::string InSiteLinkTarget(std::string_view target, std::string_view nodeResourceFolder);
