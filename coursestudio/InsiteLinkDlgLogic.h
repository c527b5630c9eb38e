#pragma once
// What the in-site link dialog's OK does with the address its pane shows, without a window.

#include <string>

// Checks and finishes the link. False with the message to show when there is no link (empty or
// "about:blank"). A link to a converted slide show's "frame.htm" whose folder holds
// "tamroframe.htm" is turned to that page; any other link comes back unchanged.
bool AcceptSiteLink(std::string& link, std::string& message);
