#pragma once
// The options dialog "选项": what the program does at start and whether Office imports ask about
// saving as HTML pages.

class CAppInfo;

class COptionsDlgLogic {
public:
    enum { StartupShowDialog = 0, StartupLoadLast = 1 };

    // The members as the menu command presets them from the settings.
    void Preset(const CAppInfo& settings);
    // After OK: ShowStartupDlg and QueryUserSaveOfficeAsHtml written together; both hold for this
    // run when they cannot be kept (CRunException).
    void Store(CAppInfo& settings) const;

    // -1 when constructed: no button selected.
    int m_nStartup = -1;
    bool m_bQueryOfficeAsHtml = false;
};
