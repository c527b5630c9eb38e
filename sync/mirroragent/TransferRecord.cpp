#include "sync/mirroragent/TransferRecord.h"

#include "foundation/AtomicFile.h"
#include "foundation/Exception.h"
#include "foundation/FolderOps.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"
#include "sync/mirroragent/FileList.h"

#include <algorithm>

namespace Tamrovel::Sync {

namespace {

long Side(long direction)
{
    return direction != 0 ? 1 : 0;
}

// The numbers of the first count fields, and the rest of the line after them; false when a field
// is not a whole number.
bool ReadFields(const std::string& line, size_t count, std::vector<long>& numbers, std::string& rest)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = line.find(',', start);
        long value = 0;
        if (!ParseLong(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
            return false;
        numbers.push_back(value);
        if (comma == std::string::npos) {
            rest.clear();
            return i + 1 == count;
        }
        start = comma + 1;
    }
    rest = line.substr(start);
    return true;
}

}  // namespace

CTransferRecord::CTransferRecord(std::filesystem::path file) : m_file(std::move(file))
{
    std::string text;
    try {
        if (!File::IsFile(m_file))
            return;
        text = FromCp936(File::ReadWholeFile(m_file));
    } catch (const CException&) {
        // An unreadable record resumes nothing: every transfer starts again from its beginning.
        return;
    }
    for (const std::string& line : SplitLines(text)) {
        std::vector<long> numbers;
        std::string rest;
        if (line.starts_with("Node,") && ReadFields(line.substr(5), 2, numbers, rest) && rest.empty())
            m_nodes.emplace(Side(numbers[0]), numbers[1]);
        else if (line.starts_with("Upload,") && ReadFields(line.substr(7), 4, numbers, rest) && !rest.empty())
            m_uploads.push_back({numbers[0], rest, numbers[1], numbers[2], numbers[3]});
    }
}

CTransferRecord::~CTransferRecord()
{
    WritePending();
}

void CTransferRecord::WritePending()
{
    std::lock_guard guard(m_lock);
    if (m_pending)
        Save();
}

std::vector<CTransferRecord::Upload>::const_iterator CTransferRecord::FindUpload(long root, const std::string& name) const
{
    return std::find_if(m_uploads.begin(), m_uploads.end(),
                        [&](const Upload& upload) { return upload.root == root && SameFileName(upload.name, name); });
}

long CTransferRecord::UploadPosition(long root, const std::string& name, long size, long time) const
{
    std::lock_guard guard(m_lock);
    const auto found = FindUpload(root, name);
    if (found == m_uploads.end() || found->size != size || found->time != time || found->position < 0 ||
        found->position > size)
        return 0;
    return found->position;
}

bool CTransferRecord::HasUpload(long root, const std::string& name) const
{
    std::lock_guard guard(m_lock);
    return FindUpload(root, name) != m_uploads.end();
}

void CTransferRecord::SetUpload(long root, const std::string& name, long position, long size, long time)
{
    std::lock_guard guard(m_lock);
    const auto found = FindUpload(root, name);
    // A new upload or one started again is written at once; a confirmed piece waits a little.
    const bool onlyMoved = found != m_uploads.end() && found->size == size && found->time == time &&
                           position > found->position;
    if (found == m_uploads.end())
        m_uploads.push_back({root, name, position, size, time});
    else
        m_uploads[static_cast<size_t>(found - m_uploads.begin())] = {root, name, position, size, time};
    if (onlyMoved && std::chrono::steady_clock::now() - m_saved < kPositionInterval)
        m_pending = true;
    else
        Save();
}

void CTransferRecord::EndUpload(long root, const std::string& name)
{
    std::lock_guard guard(m_lock);
    const auto found = FindUpload(root, name);
    if (found == m_uploads.end())
        return;
    m_uploads.erase(found);
    Save();
}

bool CTransferRecord::IsNodeUnfinished(long direction, long id) const
{
    std::lock_guard guard(m_lock);
    return m_nodes.contains({Side(direction), id});
}

void CTransferRecord::BeginNode(long direction, long id)
{
    std::lock_guard guard(m_lock);
    if (m_nodes.emplace(Side(direction), id).second)
        Save();
}

void CTransferRecord::EndNode(long direction, long id)
{
    std::lock_guard guard(m_lock);
    if (m_nodes.erase({Side(direction), id}) > 0)
        Save();
}

void CTransferRecord::Save()
{
    m_pending = false;
    m_saved = std::chrono::steady_clock::now();
    std::string text;
    for (const auto& [side, id] : m_nodes)
        text += "Node," + std::to_string(side) + "," + std::to_string(id) + "\r\n";
    for (const Upload& upload : m_uploads)
        text += "Upload," + std::to_string(upload.root) + "," + std::to_string(upload.position) + "," +
                std::to_string(upload.size) + "," + std::to_string(upload.time) + "," + upload.name + "\r\n";
    try {
        // Not flushed at every confirmed piece: a killed run loses nothing of it, only a crash of
        // the whole system may.
        File::WriteWholeFile(m_file, ToCp936(text), File::CAtomicFile::Flush::No);
    } catch (const CException&) {
        // A package that cannot be written (on a read-only medium) still goes to the server; the
        // next run then starts its unfinished files again.
    }
}

}  // namespace Tamrovel::Sync
