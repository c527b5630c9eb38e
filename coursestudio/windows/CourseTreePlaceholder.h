#pragma once
// The left pane until the course tree takes its place: the school, course and teacher rows of the
// open course, one below the other.

#include <wx/treectrl.h>

class CCourseSession;
class CAppInfo;

class CCourseTreePlaceholder : public wxTreeCtrl {
public:
    explicit CCourseTreePlaceholder(wxWindow* parent);

    // Reads the fixed rows of the course's database; a database that cannot be read leaves the
    // pane empty and throws its CRunException.
    void Fill(CCourseSession& course, const CAppInfo& settings);
    void Clear();
};
