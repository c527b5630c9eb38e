#pragma once
// What the in-site link dialog's OK does with the address its pane shows, without a window.

#include <string>
#include <string_view>

// Checks and finishes the link. False with the message to show when there is no link (empty or
// "about:blank"). A link to a converted slide show's "frame.htm" whose folder holds
// "tamroframe.htm" is turned to that page; any other link comes back unchanged.
bool AcceptSiteLink(std::string& link, std::string& message);

// The link as the "文件位置" field shows it to the teacher: a file:// address as its local path, any
// other address with its escapes undone, the "#" part of either kept and undone too. Escapes that
// do not decode to UTF-8 text stay as they are.
std::string ShownSiteLink(std::string_view link);
// The link the field's text stands for: the link shown when the text is still what was shown for
// it, a typed local path as its file:// address, any other text as it stands.
std::string SiteLinkOfField(std::string_view text, std::string_view shownLink);
