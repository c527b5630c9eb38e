#pragma once
// The new-section-file wizard "创建栏目文件向导": page 1 chooses what the section's content is,
// page 2 takes its parameters and checks them at Finish. It only fills a NodeFileParam; the
// caller hands it to CNodeFile::CreateContent after ID_WIZFINISH.

#include "coursestore/NodeFileParam.h"
#include "promptkit/ReusePropertySheet.h"

#include <functional>
#include <memory>
#include <string>

class CSelectCreateTypePropertyPage;
class CCreateFileParamSetPropertyPage;

class CCreateNodeFileWizard : public Tamrovel::Dialog::MFC::CReusePropertySheet {
public:
    // The in-site link dialog behind page 2's "设置(&B)..." button: true and the link on OK.
    using InSiteLinkChooser = std::function<bool(wxWindow* parent, std::string& link)>;

    CCreateNodeFileWizard(const char* caption, wxWindow* parent, unsigned selectPage = 0);
    ~CCreateNodeFileWizard() override;

    // Before DoModal: the create type page 1 checks (-1: the internal editor) and the suggestion
    // its tip then shows.
    void SetPresetType(int createType, const std::string& suggestion = "");
    void SetInSiteLinkChooser(InSiteLinkChooser chooser) { m_inSiteLinkChooser = std::move(chooser); }

    const NodeFileParam& GetNodeFileParam() const { return m_param; }
    int GetPresetType() const { return m_nPresetType; }
    const std::string& GetSuggestion() const { return m_strSuggestion; }
    // The type page 1 chose (-1 before Next).
    int GetChosenType() const;
    CSelectCreateTypePropertyPage& TypePage() { return *m_pTypePage; }
    CCreateFileParamSetPropertyPage& ParamPage() { return *m_pParamPage; }

    unsigned long OnPageQueryWizardButton(unsigned index) override;

private:
    friend class CCreateFileParamSetPropertyPage;

    std::unique_ptr<CSelectCreateTypePropertyPage> m_pTypePage;
    std::unique_ptr<CCreateFileParamSetPropertyPage> m_pParamPage;
    NodeFileParam m_param;
    int m_nPresetType = -1;
    std::string m_strSuggestion;
    InSiteLinkChooser m_inSiteLinkChooser;
};
