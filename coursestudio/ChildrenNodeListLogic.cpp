/*
 * Builds the child-list rows: ListChildren reads a section's direct children and reads each
 * child's own children to decide whether it is a folder section, then passes that flag and the
 * content type to KindText.
 */
#include "coursestudio/ChildrenNodeListLogic.h"

#include "coursestore/NodeFile.h"

std::string CChildrenNodeListLogic::KindText(bool hasChildren, int contentType)
{
    if (hasChildren)
        return "<目录栏目>";
    switch (contentType) {
    case NodeContentNone:
        return "<空栏目>";
    case NodeContentPage:
        return "内部编辑器";
    case NodeContentFile:
        return "外部文件";
    case NodeContentSite:
        return "站点";
    case NodeContentLink:
        return "外部链接";
    case NodeContentVideo:
        return "视频课件";
    case NodeContentCourseware:
        return "奥思课件";
    case NodeContentInSiteLink:
        return "站内链接";
    // A content type outside the listed ones gives an empty kind cell.
    default:
        return "";
    }
}

std::vector<CChildrenNodeListLogic::Row> CChildrenNodeListLogic::ListChildren(const CNodeFile& node)
{
    std::vector<Row> rows;
    CNodeFileList children;
    node.GetChildren(children);
    for (const auto& child : children) {
        CNodeFileList grandchildren;
        child->GetChildren(grandchildren);
        // Only emptiness matters; a child with children gets the folder image and "<目录栏目>"
        // whatever its content type.
        const bool hasChildren = !grandchildren.empty();
        rows.push_back({child->GetId(), child->GetTitle(), hasChildren ? ImageWithChildren : ImageWithoutChildren,
                        KindText(hasChildren, child->GetType())});
    }
    return rows;
}
