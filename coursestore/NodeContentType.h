#pragma once
// What a section holds: the value of Book.Type.

enum NodeContentType : int {
    NodeContentNone = -1,       // no content
    NodeContentPage = 0,        // Content.htm of the section folder
    NodeContentFile = 1,        // an outside file or an Office document
    NodeContentSite = 2,        // a web site copied into the section
    NodeContentLink = 3,        // an outside link
    NodeContentVideo = 4,       // a recorded video
    NodeContentCourseware = 5,  // courseware exported as web pages
    NodeContentInSiteLink = 6,  // a link to a page inside the course
};

// How a section's page opens: the value of Book.OpenType.
enum NodeOpenType : int {
    OpenInContentPane = 0,
    OpenInNewWindow = 1,
    OpenInScreenSizeWindow = 2,
    OpenFullScreen = 3,
};
