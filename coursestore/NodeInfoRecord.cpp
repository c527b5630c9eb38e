#include "coursestore/NodeInfoRecord.h"

#include "coursestore/NodeContentType.h"
#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/PageBound.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

namespace fs = std::filesystem;
using Tamrovel::CRunException;

namespace {

bool ParseInt(const std::string& text, int& value)
{
    long number = 0;
    // The lower bound is -1 so the "no link" value parses; anything below it, or above what an int
    // holds, is refused.
    if (!Tamrovel::ParseLong(Tamrovel::Trim(text), number) || number < -1 || number > 0x7FFFFFFF)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Every stored path is later joined to the NodeResource folder unless it holds "://"; only an
// outside link may be an address, so every other kind is checked whatever it holds.
bool HoldsPath(int type, const std::string& path)
{
    if (type == NodeContentNone)
        return false;
    return type != NodeContentLink || path.find("://") == std::string::npos;
}

[[noreturn]] void Malformed(size_t line, const std::string& why)
{
    throw CRunException(Tamrovel::FormatText("栏目信息文件格式错误（第%zu行）：%s", line + 1, why.c_str()));
}

}  // namespace

std::string NodeInfoRecord::Format() const
{
    return Tamrovel::FormatText("%d,%d,%s,%d,%s,%d,%d,%d", Index, Id, Title.c_str(), Type, Path.c_str(), OpenType,
                                FirstChild, NextSibling);
}

bool NodeInfoRecord::Parse(std::string_view line)
{
    // Each trailing CR is stripped, so a CR CR LF line split at LF leaves no CR in the last field.
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    std::vector<std::string> fields;
    Tamrovel::SplitToStringArray(line, fields, ',');
    if (fields.size() != 8)
        return false;
    // The fields go into a temporary so that a line that fails leaves this record unchanged.
    NodeInfoRecord record;
    record.Title = fields[2];
    record.Path = fields[4];
    if (!ParseInt(fields[0], record.Index) || !ParseInt(fields[1], record.Id) || !ParseInt(fields[3], record.Type) ||
        !ParseInt(fields[5], record.OpenType) || !ParseInt(fields[6], record.FirstChild) ||
        !ParseInt(fields[7], record.NextSibling))
        return false;
    *this = std::move(record);
    return true;
}

void NodeInfoRecord::CheckWritable() const
{
    // The view has length 4 so that the NUL is one of the characters searched for; a view built
    // from the literal alone would end before it.
    for (const std::string* text : {&Title, &Path})
        if (text->find_first_of(std::string_view(",\r\n\0", 4)) != std::string::npos)
            throw CRunException(Tamrovel::FormatText(
                "栏目\"%s\"的标题或路径中含有逗号或换行（%s），导出文件无法保存它，请修改后再导出。", Title.c_str(),
                text->c_str()));
}

void WriteNodeInfoFile(const fs::path& file, const std::vector<NodeInfoRecord>& records)
{
    std::string bytes;
    for (const auto& record : records) {
        record.CheckWritable();
        // CR CR LF is the line end the index format uses.
        bytes += Tamrovel::ToCp936(record.Format()) + "\r\r\n";
    }
    try {
        Tamrovel::File::WriteWholeFile(file, bytes);
    } catch (const Tamrovel::CException&) {
        throw CRunException("记录导出信息失败！");
    }
}

std::vector<NodeInfoRecord> ReadNodeInfoFile(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        throw CRunException("打开栏目信息文件失败！");
    const std::string bytes = Tamrovel::File::ReadPageIfAny(file).value_or(std::string());
    std::vector<std::string> lines;
    Tamrovel::SplitToStringArray(bytes, lines, '\n');
    // Drops the empty piece after the final LF and any blank lines after it, so that a file ending
    // in a line break gives no extra record.
    while (!lines.empty() && Tamrovel::Trim(lines.back()).find_first_not_of('\r') == std::string::npos)
        lines.pop_back();

    // The records are sized before any line is parsed, so the link check below can compare against
    // the total count.
    std::vector<NodeInfoRecord> records(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!records[i].Parse(Tamrovel::FromCp936(lines[i])))
            Malformed(i, "需要8个以逗号分隔的字段");
        const NodeInfoRecord& record = records[i];
        if (record.Index != static_cast<int>(i))
            Malformed(i, "序号与行号不符");
        for (int link : {record.FirstChild, record.NextSibling})
            if (link != -1 && (link <= record.Index || link >= static_cast<int>(records.size())))
                Malformed(i, "子栏目或兄弟栏目的序号超出范围");
        if (HoldsPath(record.Type, record.Path)) {
            try {
                records[i].Path = Tamrovel::ResolveRelativePath(record.Path);
            } catch (const CRunException& error) {
                Malformed(i, error.what());
            }
        }
    }
    // Each line below line 0 must be reached once through the FirstChild and NextSibling chains.
    // The import walks the tree recursively, so a chain of children deeper than any course has
    // is refused here rather than running the worker out of stack.
    constexpr int MaxDepth = 1000;
    std::vector<bool> reached(records.size(), false);
    std::vector<std::pair<int, int>> pending;  // line and its depth below line 0
    if (!records.empty()) {
        reached[0] = true;
        pending.emplace_back(0, 0);
    }
    while (!pending.empty()) {
        const auto [parent, depth] = pending.back();
        pending.pop_back();
        // Because every link is greater than its own line, which is at least 0, the -1 that ends a
        // chain also ends this loop.
        for (int i = records[parent].FirstChild; i > 0; i = records[i].NextSibling) {
            if (reached[i])
                Malformed(static_cast<size_t>(i), "栏目被引用了多次");
            if (depth + 1 > MaxDepth)
                Malformed(static_cast<size_t>(i), "栏目层次过深");
            reached[i] = true;
            pending.emplace_back(i, depth + 1);
        }
    }
    return records;
}
