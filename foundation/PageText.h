#pragma once
// The character set of the pages and text files teachers bring: the one decision of how their bytes
// are read, for the panes that show them, the code that reads their text, and the copies the suite
// keeps of them. A file that says what it is (a byte-order mark, a page's declaration) is read so;
// one that says nothing is UTF-8 when its bytes are (as a Linux desktop writes them), else CP936
// (as Chinese Windows wrote them).

#include "foundation/FolderOps.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tamrovel {

// The character set of pages and text files that declare none and are not UTF-8.
inline constexpr const char* kDefaultPageCharset = "GBK";
// The mark in front of a file that tells every reader its bytes are UTF-8.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The character set the page declares near its start (lower case), empty when it declares none.
std::string DeclaredCharset(std::string_view html);
// Whether the character set is one CP936 reads (gb2312, gbk, gb18030, cp936), in any letter case.
bool IsGbCharset(std::string_view charset);
bool IsUtf8Charset(std::string_view charset);

// Whether the path names a kind of file a browser shows as a page or as text (.htm, .html, .txt).
bool IsPageOrTextFile(const std::filesystem::path& path);
// Whether the file is read as plain text (.txt, in any letter case), whose words declare nothing,
// rather than as a page, whose declaration names its character set: the html of the functions
// below is its negation.
bool IsTextFile(const std::filesystem::path& path);

// How the bytes of a page or a text file stand for its characters.
enum class PageEncoding { Cp936, Gb18030, Utf8 };

// The one decision of how the bytes of a page (html) or a text file are read: UTF-8 after the
// byte-order mark; else as a page declares (UTF-8, GB18030, any other character set as CP936);
// else UTF-8 for well-formed UTF-8 holding a character beyond ASCII; else CP936. A page that
// declares UTF-8 is read so whatever its bytes, as a browser reads it.
PageEncoding PageBytesEncoding(std::string_view bytes, bool html);
// The character set a browser pane is told for the bytes: the name of PageBytesEncoding's
// encoding, or for CP936 the page's declared one (a pane reads another declared character set as
// declared), else kDefaultPageCharset.
std::string PageCharset(std::string_view bytes, bool html);
// The text of the bytes as UTF-8, read in PageBytesEncoding's encoding, the byte-order mark
// dropped; bytes that are not of the encoding become U+FFFD.
std::string PageTextToUtf8(std::string_view bytes, bool html);
// The bytes a page holding the UTF-8 text is written in, which every reader (PageTextToUtf8, the
// panes, a browser) reads back as the text: as its declaration says, in GB18030 for gb18030, in
// UTF-8 with the byte-order mark for utf-8, and for gb2312 and gbk in CP936 with "&#N;" for each
// character CP936 cannot hold; a page that declares nothing in `undeclared` (a browser pane's copy
// of a page keeps the encoding the pane read it in). A page that declares another character set,
// or whose bytes would not read back in their encoding (CP936 that looks like UTF-8), is written
// in UTF-8 with the mark, its declaration then naming utf-8.
std::string PageBytesFromUtf8(std::string_view utf8, PageEncoding undeclared = PageEncoding::Cp936);
// Whether the bytes need the byte-order mark: PageCharset reads them as UTF-8 and a browser could
// not tell (no mark, no declaration).
bool NeedsUtf8Mark(std::string_view bytes, bool html);
// The bytes with the byte-order mark in front when NeedsUtf8Mark asks for it: a browser then reads
// them as UTF-8 whatever its default, the server's header or the parent frame says. Nothing when
// they need no mark.
std::optional<std::string> WithUtf8Mark(std::string_view bytes, bool html);

namespace File {

// Gives the suite's own copy of a page or text file (IsPageOrTextFile) the byte-order mark that
// WithUtf8Mark asks for, keeping its permissions and last-write time; for a folder, every such file
// below it (links are not followed); a file larger than pages may be (kMaxPageBytes) stays as it
// is. How many files were marked. Throws CFileException when a file
// cannot be read or written; a file that fails keeps its old bytes.
size_t MarkUtf8Text(const std::filesystem::path& fileOrFolder);
// What a copy (CopyFolder of a listing) puts in front of each page or text file to give it the mark
// MarkUtf8Text would: the copy reads such a file once, and its tree needs no marking after.
const CCopyPrefix& Utf8MarkPrefix();

}  // namespace File

}  // namespace Tamrovel
