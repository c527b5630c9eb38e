/*
 * Runs the wizard's finish page. On each activation it shows the run's result text, a sync
 * checkbox and a view button as the finish logic decides. The constructor gives that logic two
 * callbacks. One opens the built site's index in a modeless site window; the other runs the
 * server-connect wizard for the sync. Finish passes the sync choice to the logic, shows any
 * message the logic returns, and lets the wizard close in every case.
 */
#include "sitecomposer/windows/FinishPropertyPage.h"

#include "sitecomposer/windows/ProgressPropertyPage.h"
#include "sitecomposer/windows/SiteWindow.h"

#include "serversession/windows/SynchroConnectWizard.h"

#include "coursestore/AppInfo.h"
#include "uikit/MessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

CFinishPropertyPage::CFinishPropertyPage(CCompilerWizard& wizard)
    : CReusePropertyPage(CCompilerWizardLogic::PageFinish, "合成向导--完成"),
      m_wizard(wizard),
      m_logic(wizard.Logic(), wizard.ProgressPage().Logic(), wizard.BookHtmlLogic(), wizard.DestDirLogic())
{
    // The site opens in our site window, where its tree works from the folder. The wizard goes on
    // beside it (Finish ends both), as a browser started for the site would let it.
    m_logic.SetOpener([this](const std::filesystem::path& index) {
        // The weak reference turns null once the window is gone; a window open on another folder
        // is destroyed and replaced, so the page keeps one site window.
        if (!m_pSite || m_pSite->Site().Root() != index.parent_path()) {
            if (m_pSite)
                m_pSite->Destroy();
            m_pSite = new CSiteWindow(nullptr, index.parent_path());
        }
        // A failed open reports false without showing the window.
        if (!m_pSite->OpenIndex())
            return false;
        m_pSite->ShowModeless();
        return true;
    });
    m_strSchoolName = CAppInfo::GetInstance().GetSchoolName();
    // The arguments are copied because SetParam takes pointers; the result is nullopt unless the
    // connect wizard ends with Finish, else its server, user, password and course id.
    m_logic.SetConnector([this](const std::string& server, const std::string& userName) -> std::optional<ConnectResult> {
        std::string initialServer = server;
        std::string initialUser = userName;
        CSynchroConnectWizard connect("向导", m_strSchoolName, GetWindow());
        connect.SetParam("InitialServerURL", &initialServer);
        connect.SetParam("InitialUserName", &initialUser);
        if (connect.DoModal() != Tamrovel::Dialog::MFC::ID_WIZFINISH)
            return std::nullopt;
        return ConnectResult{connect.m_strServer, connect.m_strUserName, connect.m_strPassword, connect.m_nCourseId};
    });
}

CFinishPropertyPage::~CFinishPropertyPage()
{
    // The site window was created without a parent, so the page destroys it itself.
    if (m_pSite)
        m_pSite->Destroy();
}

bool CFinishPropertyPage::OnInitDialog()
{
    wxPanel* page = GetWindow();
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Read-only text that scrolls: a run may list many failures, and each must be readable.
    m_pResult = new wxTextCtrl(page, 1009, wxString(), wxDefaultPosition, wxSize(420, 120),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxBORDER_NONE);
    // Matches the page colour so the read-only box reads as plain text.
    m_pResult->SetBackgroundColour(page->GetBackgroundColour());
    m_pSync = new wxCheckBox(page, 1014, U8("同步到服务器(&S)"));
    m_pView = new wxButton(page, 1001, U8("查看合成结果(&V)"));
    column->Add(m_pResult, 1, wxEXPAND | wxALL, 10);
    column->Add(m_pSync, 0, wxALL, 10);
    column->Add(m_pView, 0, wxALL, 10);
    page->SetSizer(column);
    m_pView->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnViewResult(); });
    return true;
}

bool CFinishPropertyPage::OnSetActive()
{
    const bool active = CReusePropertyPage::OnSetActive();
    // Cancel stays disabled here whatever the logic reports; the wizard's cancel handler also
    // ignores this page.
    m_wizard.EnableCancel(false);
    const auto view = m_logic.OnSetActive();
    m_pResult->ChangeValue(U8(view.ResultText));
    m_pView->Show(view.ViewButtonShown);
    m_pSync->SetValue(view.SyncChecked);
    m_pSync->Show(view.SyncShown);
    // Layout again because Show changed which controls take part in the sizer.
    GetWindow()->Layout();
    return active;
}

bool CFinishPropertyPage::OnWizardFinish()
{
    // A hidden checkbox counts as unchecked, so a sync is requested only when the logic showed the
    // box.
    if (const Tamrovel::Message message = m_logic.Finish(m_pSync->IsShown() && m_pSync->GetValue()))
        Tamrovel::Ui::ShowMessage(GetWindow(), message);
    return true;
}

void CFinishPropertyPage::OnViewResult()
{
    if (const Tamrovel::Message message = m_logic.ViewResult())
        Tamrovel::Ui::ShowMessage(GetWindow(), message);
}
