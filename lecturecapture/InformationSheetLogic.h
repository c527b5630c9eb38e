/*
 * Logic of the information page, without windows: the five optional texts of a stream, held in one
 * array indexed by Field. SetSetting loads them from a project setting and reports to the host,
 * SetField changes one and reports again, and GetSetting copies all five back. The captions,
 * description and tip are fixed texts.
 */
#pragma once
// The display-information page (sheetInformation): title, author, copyright, rating and
// description of the stream, all optional.

#include "lecturecapture/SettingsPage.h"

namespace Tamrovel::Recorder {

class CInformationSheetLogic : public CSettingsPageLogic {
public:
    // FieldCount is not a field: it sizes m_fields, so a new field goes before it.
    enum Field { Title, Author, Copyright, Rating, Description, FieldCount };

    std::string GetCaption() const override { return "显示信息"; }
    std::string GetTitle() const override { return "显示信息"; }
    std::string GetDescription() const override
    {
        return "指定您的内容的有关信息（可选）。播放编码内容期间将显示这些信息。";
    }
    std::string GetTip() const override { return "用户必须在 Windows Media Player 中启用字幕才能看到这些信息。"; }
    void SetSetting(ISettingsHost* oParent, const CProjectSetting& ps) override;
    // Always empty: every field may be left blank, so this page never blocks the sheet.
    std::string GetValidationError() const override { return ""; }
    void GetSetting(CProjectSetting& ps) const override;

    void SetField(Field field, std::string_view text);
    // field must be one of the five real fields; FieldCount would read past the array.
    const std::string& GetField(Field field) const { return m_fields[field]; }

private:
    // One string per Field value, in enum order; all start empty until SetSetting.
    std::string m_fields[FieldCount];
};

}  // namespace Tamrovel::Recorder
