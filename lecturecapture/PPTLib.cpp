/*
 * Turns a presentation into the slide show the recorder plays, and reads slide titles for it.
 * SavePresentationAsHtml copies an HTML show with its ".files" folder, or for a deck runs
 * ConvertPresentation. That converts the deck to a PDF with LibreOffice and renders the PDF to
 * pictures. It takes titles from ReadPptSlideTitles or from a flat ODF copy that a second
 * LibreOffice run makes meanwhile and ReadDeckTitles parses, then writes the show. For an HTML
 * show, CheckSlideFolder vets its parts and page names, while ReadSlideList and ReadSlideTitles
 * read pres.xml and the outline frame parsed with gumbo.
 */
#include "lecturecapture/PPTLib.h"

#include "bookstore/DomDocument.h"
#include "desktop/DocBridge.h"
#include "desktop/OfficeRun.h"
#include "desktop/PdfPictures.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/PageText.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"
#include "lecturecapture/CustomPPTCaption.h"
#include "lecturecapture/PptTitles.h"
#include "lecturecapture/SlideShowExport.h"

#include <algorithm>
#include <chrono>
#include <gumbo.h>
#include <libxml/tree.h>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace Tamrovel::Recorder::PPTLib {

namespace {

// Limit for the ScriptTidy run that StartScriptRewriter waits on.
constexpr auto kScriptTidyTimeLimit = std::chrono::seconds(60);

// The lower-cased extension with its dot, e.g. "Deck.PPTX" gives ".pptx"; it is empty when there
// is none.
std::string Lower(const fs::path& path)
{
    return ToLowerAscii(path.extension().string());
}

// error may be null, for callers that only want the boolean result.
void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// The file's document, read as the course store reads its own; false when the file is missing or
// no document. Whitespace between elements stays: in a deck's paragraph it is text.
bool LoadXml(const fs::path& file, CDomDocument& document)
{
    // Must be set before Load, since blank text nodes are kept or dropped while parsing.
    document.SetKeepBlankText(true);
    try {
        document.Load(file);
        return true;
    } catch (const COM::CCOMException&) {
        return false;
    }
}

// Accepts either a real namespace prefix or a name stored whole as "prefix:local", so text:p
// matches both ways.
bool HasName(xmlNodePtr node, const char* prefix, const char* local)
{
    if (node->type != XML_ELEMENT_NODE)
        return false;
    const std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns && node->ns->prefix)
        return name == local && std::string(reinterpret_cast<const char*>(node->ns->prefix)) == prefix;
    return name == std::string(prefix) + ":" + local;
}

// The sentence for the teacher when the PDF of the deck was not made.
std::string OfficeFailure(const OfficeConvertResult& run)
{
    const char* const program = DefaultOfficeProgram;
    // Converted and Failed fall through to the exit-code test: a nonzero code names the program's
    // exit, and a zero code means no PDF came out.
    switch (run.Ending) {
    case OfficeConvertResult::End::NoWorkFolder:
        return "无法准备LibreOffice的配置文件夹！";
    case OfficeConvertResult::End::NotStarted:
        return ShellResult{ShellResult::End::NotStarted}.Describe(program);
    case OfficeConvertResult::End::TimedOut:
        return ShellResult{ShellResult::End::TimedOut}.Describe(program);
    case OfficeConvertResult::End::Converted:
    case OfficeConvertResult::End::Failed:
        break;
    }
    if (run.ExitCode != 0)
        return ShellResult{ShellResult::End::Exited, run.ExitCode}.Describe(program);
    return "LibreOffice没有生成幻灯片的PDF文件！";
}

// The sentence for the teacher when the pictures of the slides were not made.
std::string RenderFailure(const PdfPicturesResult& run)
{
    const char* const program = DefaultPdfPictureProgram;
    // EmptyPicture and Rendered fall through; run.Reason is then taken as the name of the empty
    // picture.
    switch (run.Ending) {
    case PdfPicturesResult::End::NoFolder:
        return "无法准备幻灯片图片的文件夹！";
    case PdfPicturesResult::End::NotStarted:
        return ShellResult{ShellResult::End::NotStarted}.Describe(program);
    case PdfPicturesResult::End::TimedOut:
        return ShellResult{ShellResult::End::TimedOut}.Describe(program);
    case PdfPicturesResult::End::Failed:
        return ShellResult{ShellResult::End::Exited, run.ExitCode}.Describe(program);
    case PdfPicturesResult::End::NoPictures:
        return "幻灯片文件中没有幻灯片！";
    case PdfPicturesResult::End::EmptyPicture:
    case PdfPicturesResult::End::Rendered:
        break;
    }
    return std::string("程序 ") + program + " 生成的幻灯片图片 " + run.Reason + " 是空的！";
}

// Text of the paragraphs below node, one line each; the indentation between elements is not text.
void CollectText(xmlNodePtr node, std::string& out, bool inParagraph = false)
{
    // Text counts only inside text:p or text:h. <text:p>A<text:s/>B</text:p><text:p>C</text:p>
    // gives "A B\nC".
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            if (inParagraph)
                out += reinterpret_cast<const char*>(child->content);
        } else if (HasName(child, "text", "line-break")) {
            out += "\n";
        } else if (HasName(child, "text", "s")) {
            out += " ";
        } else if (HasName(child, "text", "p") || HasName(child, "text", "h")) {
            // The line break goes between paragraphs only, never before the first one.
            if (!out.empty())
                out += "\n";
            CollectText(child, out, true);
        } else if (child->type == XML_ELEMENT_NODE) {
            CollectText(child, out, inParagraph);
        }
    }
}

// Searches depth first for the first draw:frame whose class is "title". It does not enter nested
// pages or notes, so a notes page's title frame is never taken.
xmlNodePtr FindTitleFrame(xmlNodePtr node)
{
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // presentation:class, found by its local name as the frame by its prefix.
        const char* kind = HasName(child, "draw", "frame") ? AttributeText(child, "class") : nullptr;
        if (kind && std::string_view(kind) == "title")
            return child;
        // The frame test comes first, so a title frame is returned without looking inside it.
        if (!HasName(child, "draw", "page") && !HasName(child, "presentation", "notes"))
            if (xmlNodePtr found = FindTitleFrame(child))
                return found;
    }
    return nullptr;
}

// The pages of the deck the show runs through: a page whose style hides it is left out.
void FindPages(xmlNodePtr node, const std::set<std::string>& hiddenStyles, std::vector<xmlNodePtr>& pages)
{
    // A found page is not searched further, so nested pages are never counted twice.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (HasName(child, "draw", "page")) {
            const char* style = AttributeText(child, "style-name");
            // A page with no style name is always kept as shown.
            if (!style || !hiddenStyles.count(style))
                pages.push_back(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            FindPages(child, hiddenStyles, pages);
        }
    }
}

// The names of the drawing-page styles that hide a page from the show (presentation:visibility).
void FindHiddenPageStyles(xmlNodePtr node, std::set<std::string>& names)
{
    // Here child is the properties element and node is its style:style parent, which holds the
    // name to record.
    for (xmlNodePtr child = node->children; child; child = child->next) {
        const char* visibility = HasName(child, "style", "drawing-page-properties") ? AttributeText(child, "visibility")
                                                                                    : nullptr;
        const char* name = HasName(node, "style", "style") ? AttributeText(node, "name") : nullptr;
        if (visibility && name && std::string_view(visibility) == "hidden")
            names.insert(name);
        else if (child->type == XML_ELEMENT_NODE && !HasName(child, "office", "body"))
            FindHiddenPageStyles(child, names);
    }
}

}  // namespace

// One entry per shown page in document order, "" for a page with no title frame, and an empty list
// when the file cannot be read.
std::vector<std::string> ReadDeckTitles(const fs::path& fodp)
{
    std::vector<std::string> titles;
    CDomDocument document;
    if (!LoadXml(fodp, document))
        return titles;
    std::set<std::string> hiddenStyles;
    FindHiddenPageStyles(document.GetRoot(), hiddenStyles);
    std::vector<xmlNodePtr> pages;
    FindPages(document.GetRoot(), hiddenStyles, pages);
    for (xmlNodePtr page : pages) {
        std::string title;
        if (xmlNodePtr frame = FindTitleFrame(page))
            CollectText(frame, title);
        titles.push_back(Trim(title));
    }
    return titles;
}

namespace {

bool ConvertPresentation(const fs::path& source, const fs::path& target, std::string* error,
                         const std::function<void()>& pump)
{
    // The std::nothrow form reports failure through IsValid, which the next check reads instead of
    // catching.
    const File::CTemporaryFolder work(File::ScratchTargetFor("slides"), std::nothrow);
    std::error_code ec;
    // The copy keeps the source's extension, e.g. deck.pptx, and the runs below read this copy,
    // not the source.
    const fs::path input = work.Path() / ("deck" + Lower(source));
    if (!work.IsValid() || !fs::copy_file(source, input, ec)) {
        SetError(error, "无法读取幻灯片文件！");
        return false;
    }
    // The titles come from the file itself; a file this reader does not understand has them
    // written as a flat presentation by a second LibreOffice run beside the first.
    std::optional<std::vector<std::string>> titles = ReadPptSlideTitles(input);
    COfficeRun titleRun;
    // The title run's time limit counts from its own start, not from when the pages are done.
    const auto titleDeadline = std::chrono::steady_clock::now() + GetOfficeConversionTimeLimit();
    // Started before the PDF run, so both LibreOffice runs work at the same time.
    if (!titles)
        titleRun.Start({input, "fodp", work.Path() / "titles"});
    const OfficeConvertResult pdf = RunOfficeConvert({input, "pdf", work.Path() / "pdf"},
                                                     GetOfficeConversionTimeLimit(), pump);
    if (!pdf.Succeeded()) {
        SetError(error, OfficeFailure(pdf));
        return false;
    }
    const PdfPicturesResult render = RenderPdfPictures({pdf.Output, work.Path() / "pictures", "slide", 960},
                                                       GetOfficeConversionTimeLimit(), pump);
    if (!render.Succeeded()) {
        SetError(error, RenderFailure(render));
        return false;
    }
    const std::vector<fs::path>& files = render.Pictures;
    if (!titles) {
        // Time left of the title run's own limit. If the pictures took longer than that, it is
        // clamped to zero and the wait below gets no extra time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(titleDeadline -
                                                                                std::chrono::steady_clock::now());
        const OfficeConvertResult deck = titleRun.Wait(std::max(left, std::chrono::milliseconds(0)), pump);
        // A failed or late title run leaves titles empty, and the slides then have no titles.
        if (deck.Succeeded())
            titles = ReadDeckTitles(deck.Output);
    }
    // Titles that do not pair with the pages (slides the PDF left out) are not guessed at.
    if (titles && titles->size() != files.size())
        titles.reset();
    std::vector<ExportSlide> slides;
    for (size_t i = 0; i < files.size(); ++i)
        slides.push_back({files[i], titles && i < titles->size() ? (*titles)[i] : std::string(), true});
    // The show takes the source file's stem as its name.
    WriteSlideShowFolder(slides, target, GetFilesFolder(target), source.stem().string());
    return true;
}

// GumboNode text with <br> as a line break.
void GumboText(const GumboNode* node, std::string& out)
{
    // Whitespace nodes are kept, so spaces between words in the outline stay in the text.
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        out += node->v.text.text;
        return;
    }
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    // The newline goes before the children; a <br> has none, so only the break is added.
    if (node->v.element.tag == GUMBO_TAG_BR)
        out += "\n";
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        GumboText(static_cast<const GumboNode*>(children.data[i]), out);
}

// Visits the document node and elements in pre-order; text nodes are not visited but reach
// GumboText through their parents.
void GumboWalk(const GumboNode* node, const std::function<void(const GumboNode*)>& visit)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT)
        return;
    visit(node);
    const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                    : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        GumboWalk(static_cast<const GumboNode*>(children.data[i]), visit);
}

std::string AttributeOf(const GumboNode* node, const char* name)
{
    const GumboAttribute* attr = gumbo_get_attribute(&node->v.element.attributes, name);
    // An attribute that is missing gives "", which the callers treat as no value.
    return attr ? attr->value : "";
}

// A page of the show as UTF-8.
std::string ReadPage(const fs::path& file)
{
    return PageTextToUtf8(File::ReadWholeFile(file), true);
}

// Text of the elements "PPTL<k>" of the outline page, by their id.
std::map<std::string, std::string> ReadOutline(const fs::path& folder)
{
    std::map<std::string, std::string> byId;
    const std::string frame = ReadPage(folder / "frame.htm");
    // frame.htm names the outline page in the frame called PPTOtl, compared ignoring letter case.
    // The first such frame with a src wins.
    GumboOutput* frameDoc = gumbo_parse_with_options(&kGumboDefaultOptions, frame.data(), frame.size());
    std::string outlineSrc;
    GumboWalk(frameDoc->document, [&](const GumboNode* node) {
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_FRAME &&
            EqualsNoCase(AttributeOf(node, "name"), "PPTOtl") && outlineSrc.empty())
            outlineSrc = AttributeOf(node, "src");
    });
    gumbo_destroy_output(&kGumboDefaultOptions, frameDoc);
    if (outlineSrc.empty())
        return byId;
    fs::path outlineFile;
    try {
        // The src is URL-decoded and matched against the folder ignoring letter case. A lookup
        // that throws or finds nothing means no outline, and no titles.
        outlineFile = FindPathIgnoringCase(folder, DecodeUrl(outlineSrc, false));
    } catch (const CException&) {
        return byId;
    }
    if (outlineFile.empty())
        return byId;
    const std::string outline = ReadPage(outlineFile);
    GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, outline.data(), outline.size());
    GumboWalk(doc->document, [&](const GumboNode* node) {
        if (node->type != GUMBO_NODE_ELEMENT)
            return;
        const std::string id = AttributeOf(node, "id");
        // The first element with an id wins, so an inner element repeating an id keeps the outer
        // text. The text includes all descendants.
        if (!id.empty() && !byId.count(id)) {
            std::string text;
            GumboText(node, text);
            byId[id] = text;
        }
    });
    // Each parse is freed right after its walk, and every return path comes after one.
    gumbo_destroy_output(&kGumboDefaultOptions, doc);
    return byId;
}

}  // namespace

bool IsHtmlFile(const fs::path& path)
{
    const std::string ext = Lower(path);
    return ext == ".htm" || ext == ".html";
}

// Deck files pass on their extension alone, without checking the file exists. An HTML show also
// needs pres.xml, fullscreen.htm and frame.htm in its ".files" folder.
bool IsValidSlideFile(const fs::path& path)
{
    const std::string ext = Lower(path);
    if (ext == ".ppt" || ext == ".pps" || ext == ".pptx" || ext == ".ppsx")
        return true;
    if (!IsHtmlFile(path))
        return false;
    const fs::path files = GetFilesFolder(path);
    return File::IsFile(files / "pres.xml") && File::IsFile(files / "fullscreen.htm") &&
           File::IsFile(files / "frame.htm");
}

// Example: "C:/show/Lesson.htm" gives "C:/show/Lesson.files"; only the last extension is replaced.
fs::path GetFilesFolder(const fs::path& path)
{
    fs::path folder = path;
    return folder.replace_extension().concat(".files");
}

// On any failure, target and its ".files" folder are removed, and error, when given, gets the
// reason. Only CException is caught here.
bool SavePresentationAsHtml(const fs::path& source, const fs::path& target, std::string* error,
                            const std::function<void()>& pump)
{
    const fs::path files = GetFilesFolder(target);
    std::error_code ec;
    try {
        if (IsHtmlFile(source)) {
            File::CopyOneFile(source, target, true);
            File::CopyFolder(GetFilesFolder(source), files, true);
            // The project's copy of the show reads as its bytes say, in the recorder and in the site.
            File::MarkUtf8Text(target);
            File::MarkUtf8Text(files);
            return true;
        }
        if (!File::IsFile(source)) {
            SetError(error, "找不到幻灯片文件 " + source.string() + " ！");
            return false;
        }
        if (ConvertPresentation(source, target, error, pump))
            return true;
    } catch (const CException& e) {
        SetError(error, e.what());
    }
    // The error_code forms keep cleanup from throwing over the reason already stored.
    fs::remove(target, ec);
    fs::remove_all(files, ec);
    return false;
}

bool IsSafePageName(std::string_view name)
{
    // Rejects an empty name and any name holding a double or single quote, backslash, semicolon,
    // CR or LF.
    return !name.empty() && name.find_first_of("\"'\\;\r\n") == std::string_view::npos;
}

void CheckSlideFolder(const fs::path& folder)
{
    // Checks in this order and throws for the first part missing, before pres.xml is read.
    for (const char* part : {"frame.htm", "fullscreen.htm", "pres.xml", "script.js"})
        if (!File::IsFile(folder / part))
            throw CRunException(std::string("幻灯片文件夹中缺少 ") + part + " ！");
    const std::vector<std::string> slides = ReadSlideList(folder);
    if (slides.empty())
        throw CRunException("幻灯片列表 pres.xml 中没有幻灯片！");
    // The first unsafe name stops the check, and its name is put in the message.
    for (const std::string& page : slides)
        if (!IsSafePageName(page))
            throw CRunException("幻灯片页面名称 " + page + " 中含有不能使用的字符（引号、\\、; 或换行）！");
}

ShellResult StartScriptRewriter(const fs::path& folder, const std::function<void()>& pump)
{
    const fs::path program = GetRecorderProgramFolder() / "ScriptTidy";
    // Runs ScriptTidy on the folder's script.js and waits up to kScriptTidyTimeLimit while calling
    // pump.
    return ShellAndWait({program.string(), (folder / "script.js").string()},
                        std::chrono::duration_cast<std::chrono::milliseconds>(kScriptTidyTimeLimit), pump);
}

std::vector<std::string> ReadSlideList(const fs::path& folder)
{
    std::vector<std::string> list;
    CDomDocument document;
    if (!LoadXml(folder / "pres.xml", document))
        return list;
    xmlNodePtr presentation = nullptr;
    // Only the first p:presentation directly under the root is read, and its p:slide children give
    // hrefs in order.
    for (xmlNodePtr child = document.GetRoot()->children; child && !presentation; child = child->next)
        if (HasName(child, "p", "presentation"))
            presentation = child;
    for (xmlNodePtr child = presentation ? presentation->children : nullptr; child; child = child->next)
        if (HasName(child, "p", "slide"))
            list.push_back(GetAttributeText(child, "href"));
    return list;
}

std::vector<std::string> ReadSlideTitles(const fs::path& folder)
{
    // There is one entry per listed slide, and slide k is looked up as outline id PPTL<k>.
    const size_t count = ReadSlideList(folder).size();
    const std::map<std::string, std::string> outline = ReadOutline(folder);
    std::vector<std::string> titles(count);
    for (size_t k = 1; k <= count; ++k) {
        const auto found = outline.find("PPTL" + std::to_string(k));
        if (found == outline.end())
            continue;
        // Example: "  Intro\r\nPart " for slide 3 gives "3 Intro  Part", since each CR and each LF
        // becomes a space.
        std::string text = Trim(found->second);
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        // A slide whose outline text is blank gets a default name with its number; a slide missing
        // from the outline stays "".
        if (text.empty())
            text = "幻灯片" + std::to_string(k);
        titles[k - 1] = std::to_string(k) + " " + text;
    }
    const fs::path captions = folder / "TamroCustomPPTCaption.pcl";
    // A custom caption file, when present, gets the final say over the numbered titles.
    if (File::IsFile(captions))
        CCustomPPTCaption::UpdateList(captions, titles);
    return titles;
}

}  // namespace Tamrovel::Recorder::PPTLib
