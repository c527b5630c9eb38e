#pragma once
// The new-section-file wizard "创建栏目文件向导": page 1 chooses what the section's content is,
// page 2 takes its parameters and checks them at Finish. It only fills a NodeFileParam; the
// caller hands it to CNodeFile::CreateContent after ID_WIZFINISH.

#include "coursestore/NodeFileParam.h"
#include "coursestudio/CreateNodeFileWizardLogic.h"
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
    // The type page 1 chose (-1 before Next).
    int GetChosenType() const;
    CSelectCreateTypePropertyPage& TypePage() { return *m_pTypePage; }
    CCreateFileParamSetPropertyPage& ParamPage() { return *m_pParamPage; }

    unsigned long OnPageQueryWizardButton(unsigned index) override;

private:
    // Made before the pages: the first page reads the preset, the second fills the parameters.
    CCreateNodeFileWizardLogic::Preset m_preset;
    NodeFileParam m_param;
    std::unique_ptr<CSelectCreateTypePropertyPage> m_pTypePage;
    std::unique_ptr<CCreateFileParamSetPropertyPage> m_pParamPage;
    InSiteLinkChooser m_inSiteLinkChooser;
};
