#pragma once
// The child list, the right-pane view of a section whose children are shown instead of content:
// the rows of the section's direct children with their kind.

#include <string>
#include <vector>

class CNodeFile;

class CChildrenNodeListLogic {
public:
    enum Image : int { ImageWithChildren = 0, ImageWithoutChildren = 1 };

    struct Row {
        int nId;
        std::string strTitle;
        int nImage;
        std::string strKind;  // column "类型"
    };

    // The children of the section in [Index] order; each child's own children are read to tell
    // a folder section from the others.
    static std::vector<Row> ListChildren(const CNodeFile& node);
    // The kind text of a child: "<目录栏目>" when it has children, else by its content type.
    static std::string KindText(bool hasChildren, int contentType);
};
