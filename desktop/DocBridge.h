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

namespace Tamrovel {

enum class OfficeDocumentKind { None, Text, Spreadsheet, Slides };

// The kind that the file's extension and its first bytes show; None for anything else.
OfficeDocumentKind GetOfficeDocumentKind(const std::filesystem::path& path);

// Whether the file is an Office document that SaveOfficeFileAsHtm can convert.
bool IsOfficeFile(const std::filesystem::path& path);

// Writes the web page of the source at exactly the target path (replacing a file there); true
// when the page was written. flags is reserved and passed as 0. Nothing is left at the target
// when the conversion fails or runs out of time.
bool SaveOfficeFileAsHtm(const std::filesystem::path& source, const std::filesystem::path& target, int flags = 0);

// Time allowed for one conversion (120 s unless set).
void SetOfficeConversionTimeLimit(std::chrono::seconds limit);
std::chrono::seconds GetOfficeConversionTimeLimit();

}  // namespace Tamrovel
