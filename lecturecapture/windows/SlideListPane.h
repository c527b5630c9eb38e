#pragma once
// The slide list pane ("幻灯片列表"): one row per slide title, and below the rows the hint that F2
// edits a title. A click shows that slide; F2 (or F1) edits the selected title, which the project
// window stores as the slide's caption.
//
//     auto* list = new wSlideList(this);
//     list->ShowInContainer(*this, listBox);
//     list->SetSlideList(titles);
//     list->SetSelectedSlide(index);                 // on each page change

#include "lecturecapture/ProjectWindow.h"
#include "lecturecapture/SlideListPaneLogic.h"

#include <wx/panel.h>

#include <string>
#include <vector>

class wxListCtrl;
class wxListEvent;

namespace Tamrovel::Recorder {

class wSlideList : public wxPanel {
public:
    explicit wSlideList(wxWindow* parent);

    void ShowInContainer(IProjectWindow& project, wxWindow* container);
    void SetSlideList(const std::vector<std::string>& titles);
    void SetSelectedSlide(int slideIndex);
    // Starts editing the selected row's title.
    void EditSelected();

    wxListCtrl* GetList() const { return m_pList; }
    wxWindow* GetHint() const { return m_pHint; }
    std::vector<std::string> GetTitles() const;
    int GetSelectedSlide() const;

private:
    void OnResize(wxSizeEvent& event);
    void OnActivated(wxListEvent& event);
    void OnEndEdit(wxListEvent& event);
    void OnKey(wxKeyEvent& event);

    IProjectWindow* m_pProject = nullptr;
    wxListCtrl* m_pList = nullptr;
    wxWindow* m_pHint = nullptr;
    bool m_bSelecting = false;
};

}  // namespace Tamrovel::Recorder
