/*
 * Turns an Office file into HTML pages for a target path. GetOfficeDocumentKind accepts a file
 * only when its extension is in the table and its first bytes match that extension's container.
 * Convert copies the file into a temporary work folder and runs LibreOffice on it. Text and
 * spreadsheet files become one HTML page whose parts move into "<target stem>.files". Slide files
 * go through PDF to pictures, and a set of slide pages is written into that folder. Each step
 * reports an OfficeFailure, which OfficeFailureReason and OfficeFailureMessage turn into text, and
 * the time limit shared by every run is an atomic that any thread may set.
 */
#include "desktop/DocBridge.h"

#include "desktop/OfficeRun.h"
#include "desktop/PdfPictures.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "foundation/UrlEncoding.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

// Seconds allowed to each LibreOffice or PDF-rendering run, 120 until SetOfficeConversionTimeLimit
// changes it; it is atomic so a setting made on one thread needs no lock against a conversion
// reading it on another.
std::atomic<long long> g_timeLimitSeconds{120};

// Keys are lowercase and include the dot, so callers pass ToLowerAscii of the extension:
// "Talk.PPTX" becomes ".pptx" and maps to Slides.
const std::map<std::string, OfficeDocumentKind>& KindsByExtension()
{
    static const std::map<std::string, OfficeDocumentKind> kinds = {
        {".doc", OfficeDocumentKind::Text},         {".dot", OfficeDocumentKind::Text},
        {".docx", OfficeDocumentKind::Text},        {".docm", OfficeDocumentKind::Text},
        {".dotx", OfficeDocumentKind::Text},        {".rtf", OfficeDocumentKind::Text},
        {".odt", OfficeDocumentKind::Text},         {".xls", OfficeDocumentKind::Spreadsheet},
        {".xlt", OfficeDocumentKind::Spreadsheet},  {".xlsx", OfficeDocumentKind::Spreadsheet},
        {".xlsm", OfficeDocumentKind::Spreadsheet}, {".xltx", OfficeDocumentKind::Spreadsheet},
        {".ods", OfficeDocumentKind::Spreadsheet},  {".ppt", OfficeDocumentKind::Slides},
        {".pps", OfficeDocumentKind::Slides},       {".pot", OfficeDocumentKind::Slides},
        {".pptx", OfficeDocumentKind::Slides},      {".pptm", OfficeDocumentKind::Slides},
        {".ppsx", OfficeDocumentKind::Slides},      {".potx", OfficeDocumentKind::Slides},
        {".odp", OfficeDocumentKind::Slides},
    };
    return kinds;
}

// The container the extension promises must be what the file holds: the compound file of the
// older formats, a zip package of the newer ones, or RTF text.
bool HasOfficeSignature(const fs::path& path, const std::string& ext)
{
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    // Every check compares at least 4 bytes and most compare 5 or 8, so a file shorter than 5
    // bytes is rejected here, and an empty file is among them.
    if (in.gcount() < 5)
        return false;
    static const char ole[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    if (ext == ".rtf")
        return std::memcmp(head, "{\\rtf", 5) == 0;
    // Four-character extensions other than the OpenDocument ones (".doc", ".xls", ".ppt", ".dot"
    // and so on) must hold all 8 bytes of the ole header; ".docx" has five characters and falls
    // through to the last check, as do ".odt", ".ods" and ".odp".
    if (ext.size() == 4 && ext != ".odt" && ext != ".ods" && ext != ".odp")
        return in.gcount() == 8 && std::memcmp(head, ole, 8) == 0;
    return std::memcmp(head, "PK\x03\x04", 4) == 0;
}

// Our own pages are output a new conversion makes again: no flush before the rename.
bool WritePage(const fs::path& path, const std::string& bytes)
{
    try {
        // A write error thrown as CException becomes false, which the callers report as
        // CannotWrite.
        File::WriteWholeFile(path, bytes, File::CAtomicFile::Flush::No);
    } catch (const CException&) {
        return false;
    }
    return true;
}

std::vector<fs::path> SortedFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // Listing errors go to ec, so an unreadable folder gives a short or empty list and does not
    // throw; sorting without case fixes the order the parts are copied in.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return LessNoCase(a.filename().string(), b.filename().string());
    });
    return files;
}

// Moves the page's pictures into "<page>.files" and points the page at them.
bool PlaceTextPage(const fs::path& page, const fs::path& target)
{
    std::string html = File::ReadWholeFile(page);
    const fs::path filesFolder = target.parent_path() / (target.stem().string() + ".files");
    const std::string prefix = EncodeUrlPath(target.stem().string() + ".files") + "/";
    std::error_code ec;
    // Every regular file in the page's folder, other than the page itself, counts as one of the
    // page's parts.
    for (const auto& part : SortedFiles(page.parent_path())) {
        if (part == page)
            continue;
        // The folder is created only when a part exists, so a page without parts leaves no empty
        // folder behind.
        fs::create_directories(filesFolder, ec);
        fs::copy_file(part, filesFolder / part.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
        const std::string name = EncodeUrlPath(part.filename().string());
        // Names are replaced only where they sit in double quotes, in both the encoded and the raw
        // spelling. For target lesson.htm and a part pic.png whose name encoding leaves unchanged,
        // "pic.png" becomes "lesson.files/pic.png".
        html = ReplaceAll(html, "\"" + name + "\"", "\"" + prefix + name + "\"");
        html = ReplaceAll(html, "\"" + part.filename().string() + "\"", "\"" + prefix + name + "\"");
    }
    return WritePage(target, html);
}

std::string SlideName(size_t number, const char* ext)
{
    // Numbers are 1-based and zero-padded to four digits: SlideName(12, ".png") gives
    // "slide0012.png", so the names sort in slide order.
    return FormatString32("slide%04zu%s", number, ext);
}

const char* const kPageHead =
    "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";

// The slide-show parts written from the rendered slide pictures.
bool WriteSlideShow(const std::vector<fs::path>& pictures, const fs::path& target, const std::string& title)
{
    const fs::path filesFolder = target.parent_path() / (target.stem().string() + ".files");
    std::error_code ec;
    fs::create_directories(filesFolder, ec);
    if (ec)
        return false;
    const size_t count = pictures.size();
    for (size_t i = 0; i < count; ++i) {
        // Each picture is copied under its position's name, so the renderer's own file names do
        // not matter.
        fs::copy_file(pictures[i], filesFolder / SlideName(i + 1, ".png"), fs::copy_options::overwrite_existing, ec);
        if (ec)
            return false;
    }
    const std::string caption = EscapeHtml(title);
    const std::string folderLink = EncodeUrlPath(filesFolder.filename().string());

    // The main page sits beside target and reaches the pictures through folderLink; frame, the
    // slide pages and the show sit inside the folder and use bare names.
    std::string main = std::string(kPageHead) + "<title>" + caption + "</title>\r\n</head>\r\n<body>\r\n";
    main += "<p><a href=\"" + folderLink + "/fullscreen.htm\">&#x25B6;</a></p>\r\n";
    std::string frame = std::string(kPageHead) + "<title>" + caption + "</title>\r\n</head>\r\n<body>\r\n";
    std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<presentation title=\"" + caption +
                       "\" slides=\"" + std::to_string(count) + "\">\r\n";
    std::string show = std::string(kPageHead) + "<title>" + caption + "</title>\r\n<script>\r\nvar g_Slides = [";
    for (size_t i = 1; i <= count; ++i) {
        const std::string picture = SlideName(i, ".png");
        const std::string page = SlideName(i, ".htm");
        main += "<p><img src=\"" + folderLink + "/" + picture + "\" alt=\"" + std::to_string(i) + "\"></p>\r\n";
        frame += "<p><a href=\"" + page + "\"><img src=\"" + picture + "\" width=\"160\" alt=\"" + std::to_string(i) +
                 "\"></a></p>\r\n";
        list += "<slide number=\"" + std::to_string(i) + "\" page=\"" + page + "\" picture=\"" + picture + "\"/>\r\n";
        show += std::string(i > 1 ? "," : "") + "\"" + picture + "\"";

        std::string slide = std::string(kPageHead) + "<title>" + caption + " - " + std::to_string(i) +
                            "</title>\r\n</head>\r\n<body>\r\n<p><img src=\"" + picture + "\" alt=\"" +
                            std::to_string(i) + "\"></p>\r\n<p>";
        // Slide 1 has no back link and the last slide has no forward link; with 3 slides, slide 2
        // reads "< 2/3 >".
        if (i > 1)
            slide += "<a href=\"" + SlideName(i - 1, ".htm") + "\">&lt;</a> ";
        slide += std::to_string(i) + "/" + std::to_string(count);
        if (i < count)
            slide += " <a href=\"" + SlideName(i + 1, ".htm") + "\">&gt;</a>";
        slide += "</p>\r\n</body>\r\n</html>\r\n";
        if (!WritePage(filesFolder / page, slide))
            return false;
    }
    main += "</body>\r\n</html>\r\n";
    frame += "</body>\r\n</html>\r\n";
    list += "</presentation>\r\n";
    // Key 37 or 33 steps back, any other key or a click steps forward; GoToSlide ignores indexes
    // outside the array, so the show stays on the first or last slide.
    show += "];\r\nvar g_Current = 0;\r\n"
            "function GoToSlide(n) { if (n < 0 || n >= g_Slides.length) return; g_Current = n; "
            "document.getElementById(\"slide\").src = g_Slides[n]; }\r\n"
            "document.onkeydown = function (e) { if (e.keyCode == 37 || e.keyCode == 33) GoToSlide(g_Current - 1); "
            "else GoToSlide(g_Current + 1); };\r\n"
            "</script>\r\n<style>body { margin: 0; background: #000; } img { width: 100%; }</style>\r\n</head>\r\n"
            "<body onclick=\"GoToSlide(g_Current + 1)\">\r\n<img id=\"slide\" src=\"" +
            SlideName(1, ".png") + "\" alt=\"\">\r\n</body>\r\n</html>\r\n";
    // The && chain stops at the first failed write, and target is written last, so the main page
    // appears only after all the folder's pages are written.
    return WritePage(filesFolder / "frame.htm", frame) && WritePage(filesFolder / "pres.xml", list) &&
           WritePage(filesFolder / "fullscreen.htm", show) && WritePage(target, main);
}

// What LibreOffice's ending says to the teacher.
OfficeFailure FailureOf(const OfficeConvertResult& office)
{
    switch (office.Ending) {
    case OfficeConvertResult::End::Converted:
        return OfficeFailure::None;
    case OfficeConvertResult::End::NoWorkFolder:
        return OfficeFailure::CannotWrite;
    case OfficeConvertResult::End::NotStarted:
        return OfficeFailure::NoOffice;
    case OfficeConvertResult::End::TimedOut:
        return OfficeFailure::TimedOut;
    // Failed alone is judged by LibreOffice's reason text in the return that follows.
    case OfficeConvertResult::End::Failed:
        break;
    }
    // LibreOffice's line for a file it cannot open, whatever its exit code.
    return office.Reason.find("could not be loaded") != std::string::npos ? OfficeFailure::CannotRead
                                                                          : OfficeFailure::NoOutput;
}

OfficeFailure ConvertSlides(const fs::path& work, const fs::path& input, const fs::path& target, const std::string& title)
{
    // The PDF step and the picture step each get the full time limit, so a slide file can take up
    // to twice the limit in all.
    const OfficeConvertResult office = RunOfficeConvert({input, "pdf", work}, GetOfficeConversionTimeLimit());
    if (!office.Succeeded())
        return FailureOf(office);
    const PdfPicturesResult pictures = RenderPdfPictures({office.Output, work / "slides", "slide", 960},
                                                         GetOfficeConversionTimeLimit());
    // Timeout is tested before Succeeded so that it is not reported as NoSlidePictures.
    if (pictures.Ending == PdfPicturesResult::End::TimedOut)
        return OfficeFailure::TimedOut;
    if (!pictures.Succeeded())
        return OfficeFailure::NoSlidePictures;
    return WriteSlideShow(pictures.Pictures, target, title) ? OfficeFailure::None : OfficeFailure::CannotWrite;
}

OfficeFailure ConvertDocument(const fs::path& work, const fs::path& input, const fs::path& target)
{
    const OfficeConvertResult office = RunOfficeConvert({input, "html", work}, GetOfficeConversionTimeLimit());
    if (!office.Succeeded())
        return FailureOf(office);
    return PlaceTextPage(office.Output, target) ? OfficeFailure::None : OfficeFailure::CannotWrite;
}

// The conversion of a file that is an Office document, into target.
OfficeFailure Convert(const fs::path& source, OfficeDocumentKind kind, const fs::path& target)
{
    // The nothrow constructor reports failure through IsValid instead of throwing, and that
    // failure is reported as CannotWrite.
    const File::CTemporaryFolder work(File::ScratchTargetFor("docbridge"), std::nothrow);
    if (!work.IsValid())
        return OfficeFailure::CannotWrite;
    std::error_code ec;
    // LibreOffice works on a copy under a plain name: it leaves lock files beside what it opens,
    // and the caller uses the source again afterwards.
    const fs::path input = work.Path() / ("source" + ToLowerAscii(source.extension().string()));
    fs::copy_file(source, input, ec);
    if (ec)
        return File::IsNoSpace(ec) ? OfficeFailure::CannotWrite : OfficeFailure::CannotRead;
    fs::create_directories(target.parent_path(), ec);
    const fs::path filesFolder = target.parent_path() / (target.stem().string() + ".files");
    // Checked before converting so that cleanup after a failure removes the files folder only when
    // this call created it; symlink_status makes a dangling link count as existing.
    const bool hadFilesFolder = fs::exists(fs::symlink_status(filesFolder, ec));
    const OfficeFailure failure = kind == OfficeDocumentKind::Slides
                                      ? ConvertSlides(work.Path(), input, target, source.stem().string())
                                      : ConvertDocument(work.Path(), input, target);
    if (failure != OfficeFailure::None) {
        // On failure the target page is removed as well, so no half-written page stays beside the
        // files folder.
        fs::remove(target, ec);
        if (!hadFilesFolder)
            fs::remove_all(filesFolder, ec);
    }
    return failure;
}

}  // namespace

void SetOfficeConversionTimeLimit(std::chrono::seconds limit)
{
    g_timeLimitSeconds = limit.count();
}

std::chrono::seconds GetOfficeConversionTimeLimit()
{
    return std::chrono::seconds(g_timeLimitSeconds.load());
}

OfficeDocumentKind GetOfficeDocumentKind(const fs::path& path)
{
    const std::string ext = ToLowerAscii(path.extension().string());
    const auto& kinds = KindsByExtension();
    const auto found = kinds.find(ext);
    std::error_code ec;
    // Both the extension and the content must match: a missing file, a folder or a renamed file of
    // another format gives None.
    if (found == kinds.end() || !fs::is_regular_file(path, ec) || !HasOfficeSignature(path, ext))
        return OfficeDocumentKind::None;
    return found->second;
}

bool IsOfficeFile(const fs::path& path)
{
    return GetOfficeDocumentKind(path) != OfficeDocumentKind::None;
}

std::string OfficeFailureReason(OfficeFailure failure)
{
    switch (failure) {
    case OfficeFailure::None:
        return "";
    case OfficeFailure::NotOffice:
        return "文件的内容不是Office文档";
    case OfficeFailure::CannotRead:
        return "LibreOffice无法读取该文件，文件可能已损坏或不完整";
    case OfficeFailure::TimedOut:
        // The text carries the limit in force when it is built, which may differ from the limit
        // the failed run had.
        return FormatText("转换在%lld秒内没有完成", static_cast<long long>(GetOfficeConversionTimeLimit().count()));
    case OfficeFailure::NoOffice:
        return "没有找到LibreOffice，请安装LibreOffice后再试";
    case OfficeFailure::NoOutput:
        return "LibreOffice没有生成网页";
    case OfficeFailure::NoSlidePictures:
        return "无法生成幻灯片的图片";
    case OfficeFailure::CannotWrite:
        return "无法写入网页文件，磁盘可能已满或没有写入权限";
    }
    return "";
}

std::string OfficeFailureMessage(std::string_view words, const fs::path& file, OfficeFailure failure)
{
    // The words come first, then the file, then the reason line, which is added only for an actual
    // failure.
    std::string message = std::string(words) + "\n文件：" + file.string();
    if (failure != OfficeFailure::None)
        message += "\n原因：" + OfficeFailureReason(failure) + "。";
    return message;
}

std::string OfficeExtensionMismatch(const fs::path& path)
{
    const auto& kinds = KindsByExtension();
    std::error_code ec;
    // Returns text only for a regular file with a known extension whose content fails the
    // signature check; an empty "notes.docx" gives the empty-file text.
    if (!kinds.count(ToLowerAscii(path.extension().string())) || !fs::is_regular_file(path, ec) ||
        GetOfficeDocumentKind(path) != OfficeDocumentKind::None)
        return "";
    return fs::file_size(path, ec) == 0 && !ec ? "文件是空的" : "文件的内容是其他格式";
}

// The unnamed int parameter is not used.
bool SaveOfficeFileAsHtm(const fs::path& source, const fs::path& target, int, OfficeFailure* failure)
{
    const OfficeDocumentKind kind = GetOfficeDocumentKind(source);
    OfficeFailure result = OfficeFailure::NotOffice;
    // An empty target is reported as CannotWrite before the kind matters; a file that is not
    // Office keeps NotOffice and never reaches LibreOffice.
    if (target.empty())
        result = OfficeFailure::CannotWrite;
    else if (kind != OfficeDocumentKind::None)
        result = Convert(source, kind, target);
    if (failure)
        *failure = result;
    return result == OfficeFailure::None;
}

}  // namespace Tamrovel
