#pragma once
// How the document's editing commands, known by their Internet Explorer names, are carried out on
// a WebKit page, and the address rewrite of embedded objects. Plain logic without a window.

#include <optional>
#include <string>
#include <variant>

namespace Tamrovel::Control::MFC {

// The argument of a document command: none, a text, a number or a flag.
using CommandValue = std::variant<std::monostate, std::string, long, bool>;

struct DocumentCommandPlan {
    enum Kind {
        unknownCommand,  // answered FALSE
        pageCommand,     // document.execCommand(name, false, value) when the page supports name
        editingCommand,  // the view's own editing command (clipboard)
        insertHtml,      // html inserted at the selection
        unselect,        // the selection collapses
        createLink       // a link over the selection to value; asks for it when the user interface is on
    };
    Kind kind = unknownCommand;
    std::string name;
    std::string value;
    std::string html;
};

DocumentCommandPlan PlanDocumentCommand(const std::string& name, const CommandValue& value);

// A colour given as a number in blue-green-red order (0x00BBGGRR) as "#rrggbb".
std::string BgrToCssColour(long bgr);
std::string CommandValueText(const CommandValue& value);

// The address with its first oldPrefix.size() bytes replaced by newPrefix when they equal
// oldPrefix ignoring ASCII case; "\" becomes "/" in the whole new address. Nothing when the
// address does not begin with the prefix.
std::optional<std::string> RewriteAddressPrefix(const std::string& address, const std::string& oldPrefix,
                                                const std::string& newPrefix);

}  // namespace Tamrovel::Control::MFC
