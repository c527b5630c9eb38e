/*
 * Reads a composed page the way a browser would. ParsePage decodes the CP936 bytes and has gumbo
 * parse them, then Walk fills in tag counts, event attributes, visible text, title, scripts and
 * links in one pass. TreeTitles then picks the newTreeNode calls out of the collected scripts and
 * decodes their numeric character references into UTF-8.
 */
#include "PageParse.h"

#include "ComposeCourse.h"

#include "foundation/Text.h"

#include <gumbo.h>

#include <regex>

using Tamrovel::AppendUtf8;

namespace {

// "&#N;" UTF-16 units to UTF-8, surrogate pairs joined; other text as it stands.
std::string DecodeUnits(const std::string& text)
{
    // Only decimal references are matched; other text is copied through between matches.
    static const std::regex ref("&#([0-9]+);");
    std::string out;
    char32_t high = 0;
    auto begin = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), ref), end; it != end; ++it) {
        out.append(begin, (*it)[0].first);
        begin = (*it)[0].second;
        const auto unit = static_cast<char32_t>(std::stoul((*it)[1].str()));
        // A high surrogate is held for the next reference: &#55357;&#56832; is 0xD83D and 0xDE00,
        // giving 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (unit >= 0xD800 && unit < 0xDC00) {
            high = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000 && high) {
            AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
            high = 0;
        } else {
            AppendUtf8(out, unit);
        }
    }
    out.append(begin, text.cend());
    return out;
}

void Walk(const GumboNode* node, ParsedPage& page, bool inScript, bool inTitle)
{
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        const std::string text = node->v.text.text;
        // Inside a script or style every text node, whitespace included, goes to the entry that
        // element added.
        if (inScript)
            page.Scripts.back() += text;
        else if (inTitle)
            page.Title += text;
        else if (node->type != GUMBO_NODE_WHITESPACE)
            page.Text += text + "|";
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    const GumboVector* children = nullptr;
    if (node->type == GUMBO_NODE_ELEMENT) {
        const GumboElement& element = node->v.element;
        const std::string tag = gumbo_normalized_tagname(element.tag);
        ++page.Elements[tag];
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            const std::string name = attribute->name;
            // Any attribute whose name starts with "on" is recorded.
            if (name.rfind("on", 0) == 0)
                page.EventAttributes.push_back(tag + " " + name);
            if (name == "href" || name == "src")
                page.Hrefs.emplace_back(attribute->value);
        }
        // Style text also lands in Scripts.
        if (element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE) {
            page.Scripts.emplace_back();
            inScript = true;
        }
        // The flags are passed by value, so they hold only for that element's descendants.
        inTitle = inTitle || element.tag == GUMBO_TAG_TITLE;
        children = &element.children;
    } else {
        children = &node->v.document.children;
    }
    for (unsigned i = 0; i < children->length; ++i)
        Walk(static_cast<const GumboNode*>(children->data[i]), page, inScript, inTitle);
}

}  // namespace

ParsedPage ParsePage(const std::filesystem::path& path)
{
    // gumbo reads UTF-8, so the CP936 bytes are converted first.
    const std::string html = Tamrovel::FromCp936(ReadBytes(path));
    GumboOutput* output = gumbo_parse(html.c_str());
    ParsedPage page;
    // The leading "|" lets the first text node match "|word|" too.
    page.Text = "|";
    Walk(output->document, page, false, false);
    // page holds copies of the strings, so the gumbo output can be freed here.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return page;
}

std::vector<std::string> TreeTitles(const ParsedPage& page)
{
    // The first argument must be digits, and only a title with no quote or backslash inside
    // matches.
    static const std::regex call(R"re(newTreeNode\(\d+, "([^"\\]*)")re");
    std::vector<std::string> titles;
    for (const std::string& script : page.Scripts) {
        for (std::sregex_iterator it(script.begin(), script.end(), call), end; it != end; ++it)
            titles.push_back(DecodeUnits((*it)[1].str()));
    }
    return titles;
}
