#include "converters/SectionConversion.h"

#include "coursestore/PageUtil.h"
#include "foundation/Exception.h"
#include "foundation/PathUtil.h"

#include <cstdlib>
#include <strings.h>

namespace LegacyConvert {

namespace {

constexpr char Bel = '\a';

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A suffix digit that is present and not "0".
int SuffixDigit(std::string_view suffix, size_t i)
{
    if (i >= suffix.size() || suffix[i] < '0' || suffix[i] > '9')
        return 0;
    return suffix[i] - '0';
}

// Why a path outside the 2.5 course's own folders cannot be kept ("" when it can): a link
// section keeps a web or mail address, or a relative one; every other kind only a relative path
// that stays below the course's section folders. An address that would run a script or open a
// file of the reader's (javascript:, file:) or a path leading out of the course is never written.
std::string OutsideRefusal(int kind, const std::string& path)
{
    if (path.empty())
        return {};
    const std::string scheme = Tamrovel::LinkScheme(path);
    if (kind == LinkAddressKind && !scheme.empty())
        return Tamrovel::IsAllowedOutsideLink(path) ? "" : "地址 " + path + " 不是网页或邮件地址";
    if (!scheme.empty())
        return "路径 " + path + " 不是课程中的文件";
    try {
        Tamrovel::CheckRelativePath(path);
    } catch (const Tamrovel::CRunException& e) {
        return e.Message();
    }
    return {};
}

}  // namespace

int ConvertContentType(int kind)
{
    switch (kind) {
    case 0:
        return 0;
    case 1:
    case 2:
    case 7:
    case 8:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 5;
    case 9:
        return 6;
    default:
        return -1;
    }
}

int ReadOpenType(std::string_view suffix)
{
    if (SuffixDigit(suffix, 1) == 0)
        return 0;
    if (suffix.size() < 4)
        return 0;
    switch (suffix[3]) {
    case '0':
        return 1;
    case '1':
        return 2;
    case '2':
        return 3;
    default:
        return 0;
    }
}

ConvertedPath ConvertSavePath(int kind, std::string_view savePath, const std::function<int(int)>& newIdOf)
{
    ConvertedPath result;
    std::string path(savePath);
    if (kind == VideoKind) {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    }
    const size_t bel = path.find(Bel);
    if (bel != std::string::npos && bel > 0) {
        result.OpenType = ReadOpenType(std::string_view(path).substr(bel));
        path.erase(bel);
    }
    if (StartsWithIgnoringCase(path, UploadPrefix)) {
        std::string rest = path.substr(UploadPrefix.size());
        for (char& ch : rest)
            if (ch == '/')
                ch = '\\';
        try {
            Tamrovel::CheckRelativePath(rest);
        } catch (const Tamrovel::CRunException& e) {
            result.Refusal = e.Message();
            return result;
        }
        const size_t separator = rest.find('\\');
        if (separator != std::string::npos && separator > 0) {
            const int oldId = std::atoi(rest.substr(1, separator - 1).c_str());
            const int newId = newIdOf(oldId);
            if (newId <= 0) {
                result.Refusal = "它指向的栏目 N" + std::to_string(oldId) + " 没有转换";
                return result;
            }
            rest = rest.substr(0, 1) + std::to_string(newId) + rest.substr(separator);
        }
        path = rest;
    } else if (std::string refusal = OutsideRefusal(kind, path); !refusal.empty()) {
        result.Refusal = std::move(refusal);
        return result;
    }
    result.Path = path;
    return result;
}

std::string OwnFolderPrefix(int oldId)
{
    return std::string(UploadPrefix) + "N" + std::to_string(oldId) + "/";
}

std::string RewritePageLinks(std::string_view html, int oldId)
{
    const std::string from = OwnFolderPrefix(oldId);
    std::string out;
    out.reserve(html.size());
    size_t start = 0;
    for (size_t hit = html.find(from); hit != std::string_view::npos; hit = html.find(from, start)) {
        out.append(html.substr(start, hit - start));
        out += "res/";
        start = hit + from.size();
    }
    out.append(html.substr(start));
    return out;
}

}  // namespace LegacyConvert
