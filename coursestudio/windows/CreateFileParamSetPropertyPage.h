#pragma once
// Page 2 of the new-section-file wizard, "创建栏目文件－－参数设置": the controls of the create
// type chosen on page 1, the new-window choice, and the checks of Finish.

#include "coursestudio/CreateNodeFileWizardLogic.h"
#include "promptkit/ReusePropertyPage.h"

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxSimplebook;

class CCreateFileParamSetPropertyPage : public Tamrovel::Dialog::MFC::CReusePropertyPage {
public:
    enum { IDD = 365 };

    // The type page 1 chose (-1 before its Next), and the in-site link dialog behind "设置(&B)...":
    // true and the link on OK.
    using ChosenType = std::function<int()>;
    using InSiteLinkChooser = std::function<bool(wxWindow* parent, std::string& link)>;

    // Finish fills result with the checked parameters.
    CCreateFileParamSetPropertyPage(ChosenType chosenType, InSiteLinkChooser chooseInSiteLink, NodeFileParam& result);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // What the controls hold now.
    NodeFileWizardInput ReadInput() const;
    // The value of the filter combo's selection (CComboBoxStringValue::GetItemValue).
    std::string GetFilterValue() const;

protected:
    bool _OnPageFinish() override;

private:
    // The rows of one create type's controls, in a panel of the group's book.
    wxWindow* CreateTypePanel(wxWindow* parent, int createType);
    void ShowControlsOf(int createType);
    void UpdateCustomFilter();
    void UpdateOpenRadios();
    void BrowseFile();
    void BrowseHomePage();
    void BrowseFolder(int editId, const char* title);
    void BrowseInSiteLink();
    wxWindow* Control(int id) const;
    std::string Text(int id) const;
    void SetText(int id, const std::string& text);
    bool IsChecked(int id) const;

    ChosenType m_chosenType;
    InSiteLinkChooser m_chooseInSiteLink;
    NodeFileParam& m_result;
    wxSimplebook* m_pTypeBook = nullptr;
    wxChoice* m_pFilter = nullptr;
    std::vector<std::string> m_filterValues;
    // The in-site link the dialog gave, which the box shows readable.
    std::string m_strInSiteLink;
    // Every control that belongs to one create type (the open-type group is not among them).
    std::vector<wxWindow*> m_typeControls;
};
