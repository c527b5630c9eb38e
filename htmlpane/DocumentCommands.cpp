/*
 * Turns a document command, given by its Internet Explorer name and an argument, into a plan of
 * what to do. The name is lower-cased and matched in order against the clipboard commands,
 * unselect, createlink, and a table of element inserts whose HTML carries the argument as an id.
 * Any other name goes to the page under the caller's spelling, with a numeric colour argument for
 * forecolor or backcolor rendered as CSS "#rrggbb". An embedded object's address can also have its
 * prefix swapped, matched ignoring case.
 */
#include "htmlpane/DocumentCommands.h"

#include "foundation/StringUtil.h"

#include <cstdio>
#include <map>

namespace Tamrovel::Control::MFC {

namespace {

// Form fields and other elements Internet Explorer inserted by command; the value is the id.
struct ElementInsert {
    const char* open;
    const char* close;
};

const std::map<std::string, ElementInsert>& ElementInserts()
{
    // Built once on first use. Keys are lower case because lookups use the lower-cased name.
    static const std::map<std::string, ElementInsert> inserts = {
        {"insertinputtext", {"<input type=\"text\"", ">"}},
        {"insertinputpassword", {"<input type=\"password\"", ">"}},
        {"insertinputhidden", {"<input type=\"hidden\"", ">"}},
        {"insertinputradio", {"<input type=\"radio\"", ">"}},
        {"insertinputcheckbox", {"<input type=\"checkbox\"", ">"}},
        {"insertinputbutton", {"<input type=\"button\"", ">"}},
        {"insertinputsubmit", {"<input type=\"submit\"", ">"}},
        {"insertinputreset", {"<input type=\"reset\"", ">"}},
        {"insertinputfileupload", {"<input type=\"file\"", ">"}},
        {"inserttextarea", {"<textarea", "></textarea>"}},
        {"insertbutton", {"<button", "></button>"}},
        {"insertselectdropdown", {"<select", "></select>"}},
        {"insertselectlistbox", {"<select multiple", "></select>"}},
        {"insertfieldset", {"<fieldset", "></fieldset>"}},
        {"insertiframe", {"<iframe", "></iframe>"}},
        {"insertmarquee", {"<marquee", "></marquee>"}},
    };
    return inserts;
}

}  // namespace

// The low byte is red, the next green, then blue, so 0x00FF8000 gives "#0080ff". Masking each byte
// keeps only the low 24 bits, so eight chars hold '#', six digits and the terminator.
std::string BgrToCssColour(long bgr)
{
    const unsigned long v = static_cast<unsigned long>(bgr);
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(v & 0xff),
                  static_cast<unsigned>((v >> 8) & 0xff), static_cast<unsigned>((v >> 16) & 0xff));
    return text;
}

std::string CommandValueText(const CommandValue& value)
{
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* n = std::get_if<long>(&value))
        return LongToString(*n);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? "true" : "false";
    // A monostate argument gives an empty text.
    return "";
}

DocumentCommandPlan PlanDocumentCommand(const std::string& name, const CommandValue& value)
{
    DocumentCommandPlan plan;
    const std::string key = ToLowerAscii(name);
    // An empty name stays unknownCommand with an empty value.
    if (key.empty())
        return plan;
    // The argument is rendered before dispatch, so every kind below carries it as text.
    plan.value = CommandValueText(value);

    if (key == "cut" || key == "copy" || key == "paste") {
        plan.kind = DocumentCommandPlan::editingCommand;
        plan.name = key;
        return plan;
    }
    if (key == "unselect") {
        plan.kind = DocumentCommandPlan::unselect;
        return plan;
    }
    if (key == "createlink") {
        plan.kind = DocumentCommandPlan::createLink;
        plan.name = "createLink";
        return plan;
    }
    // For example, insertbutton with "ok" gives <button id="ok"></button>; an empty value adds no
    // id attribute.
    if (auto it = ElementInserts().find(key); it != ElementInserts().end()) {
        plan.kind = DocumentCommandPlan::insertHtml;
        plan.html = it->second.open;
        if (!plan.value.empty())
            plan.html += " id=\"" + EscapeHtml(plan.value) + "\"";
        plan.html += it->second.close;
        return plan;
    }
    plan.kind = DocumentCommandPlan::pageCommand;
    // The caller's spelling is kept here, not the lower-cased key; backcolor is the only name
    // rewritten.
    plan.name = name;
    if (key == "forecolor" || key == "backcolor") {
        // Only a numeric argument is converted; a text colour keeps its rendered form.
        if (const auto* n = std::get_if<long>(&value))
            plan.value = BgrToCssColour(*n);
        if (key == "backcolor")
            plan.name = "backColor";
    }
    return plan;
}

std::optional<std::string> RewriteAddressPrefix(const std::string& address, const std::string& oldPrefix,
                                                const std::string& newPrefix)
{
    if (!StartsWithNoCase(address, oldPrefix))
        return std::nullopt;
    // The address's tail keeps its case, and the backslash swap covers newPrefix too. For example,
    // "C:\Pkg\x.swf" with old "c:\pkg" and new "res" gives "res/x.swf".
    return ReplaceAll(newPrefix + address.substr(oldPrefix.size()), "\\", "/");
}

}  // namespace Tamrovel::Control::MFC
