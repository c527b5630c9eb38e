#pragma once
// Office documents as web pages. LibreOffice does the conversion (OfficeRun.h), run for each call
// with a private profile, macros switched off and a time limit; the source file is never touched.
//
// Text documents and spreadsheets become one page; their pictures go into "<page>.files" beside
// it. A slide show becomes a page of its slides (pictures of its PDF pages, PdfPictures.h) with
// the slide-show parts ("fullscreen.htm", "pres.xml", "frame.htm", one picture and one page per
// slide) in "<page>.files".

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace Tamrovel {

enum class OfficeDocumentKind { None, Text, Spreadsheet, Slides };

// The kind that the file's extension and its first bytes show; None for anything else.
OfficeDocumentKind GetOfficeDocumentKind(const std::filesystem::path& path);

// Whether the file is an Office document that SaveOfficeFileAsHtm can convert.
bool IsOfficeFile(const std::filesystem::path& path);

// Why an Office document was not made a web page, as far as a teacher can act on it.
enum class OfficeFailure {
    None,
    NotOffice,        // the file holds no Office document
    CannotRead,       // LibreOffice could not read it (damaged, cut short), or it could not be read at all
    TimedOut,         // the conversion ran out of time
    NoOffice,         // LibreOffice is not installed
    NoOutput,         // LibreOffice ended and wrote nothing
    NoSlidePictures,  // the slides' pictures could not be drawn
    CannotWrite,      // the page or the conversion's scratch files could not be written
};

// The reason in Chinese, without LibreOffice's own words.
std::string OfficeFailureReason(OfficeFailure failure);
// The text a failed conversion shows: the caller's words, then the file and the reason.
std::string OfficeFailureMessage(std::string_view words, const std::filesystem::path& file, OfficeFailure failure);

// Why the file bears an Office document's extension but holds none ("" when it does not): an
// empty file, or other content. Said when such a file is added, which then is taken as any other
// file.
std::string OfficeExtensionMismatch(const std::filesystem::path& path);

// Writes the web page of the source at exactly the target path (replacing a file there); true
// when the page was written, else failure (when given) says why. flags is reserved and passed as
// 0. Nothing is left at the target when the conversion fails or runs out of time.
bool SaveOfficeFileAsHtm(const std::filesystem::path& source, const std::filesystem::path& target, int flags = 0,
                         OfficeFailure* failure = nullptr);

// Time allowed for one conversion (120 s unless set).
void SetOfficeConversionTimeLimit(std::chrono::seconds limit);
std::chrono::seconds GetOfficeConversionTimeLimit();

}  // namespace Tamrovel
