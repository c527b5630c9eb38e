/*
 * Sets a page's size when it is prepared for a node.
 */
#include "bookstore/BookNode.h"
#include "bookstore/NodeContent.h"

#include "foundation/FolderOps.h"

void CPageContent::Prepare(CBookNode& node)
{
    if (m_known) {
        m_size = *m_known;
        return;
    }
    m_size = static_cast<double>(m_text.size());
    const std::filesystem::path folder = node.GetResourceFolder();
    // A node without a resource folder counts only its HTML bytes.
    if (Tamrovel::File::IsFolder(folder))
        m_size += static_cast<double>(Tamrovel::File::GetFolderSize(folder));
}
