#pragma once
// How a section's content is made (CNodeFile::CreateContent) and what the making needs.

#include <string>

enum NodeCreateType : int {
    CreateBlankPage = 0,       // a page from the course template's general page
    CreateOutsideFile = 1,     // a copy (or web-page conversion) of an outside file
    CreateOfficeDocument = 2,  // a new Office document from the Office templates
    CreateSite = 3,            // a copy of a web site folder
    CreateOutsideLink = 4,     // an outside address
    CreateCourseware = 5,      // a copy of courseware exported as web pages
    CreateVideo = 6,           // a new video recording
    CreateFromFolderTree = 7,  // child sections from a folder tree
    CreateInSiteLink = 8,      // a link to a page inside the course
};

// Kinds of a new Office document.
enum OfficeDocumentType : int { OfficeWord = 0, OfficePowerPoint = 1, OfficeExcel = 2 };

// What the running program found at its start: a player for the course videos, and the recorder
// with its encoders. A new video needs both.
struct MediaSupport {
    bool bPlayer = false;
    bool bEncoder = false;
};

struct NodeFileParam {
    int nCreateType = CreateBlankPage;
    int nOpenType = 0;                // Book.OpenType; for a folder tree given to every imported file
    std::string strOutsideFile;       // CreateOutsideFile: full path of the file
    std::string strComment;           // CreateOutsideFile: Book.Comment
    int nOfficeType = OfficeWord;     // CreateOfficeDocument
    bool bSaveAsWebPage = false;      // CreateOfficeDocument: make it a web page
    std::string strSiteFolder;        // CreateSite
    std::string strSiteHomePage;      // CreateSite: full path of the home page inside the site folder
    std::string strOutsideLink;       // CreateOutsideLink: the address as typed
    std::string strInSiteLink;        // CreateInSiteLink: the link as chosen
    std::string strCoursewareFolder;  // CreateCourseware
    std::string strImportFolder;      // CreateFromFolderTree
    std::string strImportFilter;      // CreateFromFolderTree: "*.htm;*.doc", "*.*" for every file
    MediaSupport media;               // CreateVideo: refused unless both are there
};
