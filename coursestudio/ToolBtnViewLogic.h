#pragma once
// The tool-button view without its window: what it says about a file or video section, and
// turning a section's Office file into a web page section.

#include "coursestore/ViewKind.h"

#include <filesystem>
#include <optional>
#include <string>

class CNodeFile;
namespace Tamrovel::Win32::MFC {
class CThreadCallBackBasic;
}

class CToolBtnViewLogic {
public:
    // What the view shows of a section: its kind, file name and comment, and the buttons' texts.
    struct Texts {
        std::string strKind;
        std::string strFileName;
        std::string strComment;
        std::string strViewButton;
        std::string strEditButton;
        bool bOffice = false;  // "转化为HTML(&H)" is offered

        bool operator==(const Texts&) const = default;
    };

    // The section's own texts, empty where it has none: a video has no file name or comment, and
    // other kinds (never shown in this view) have nothing.
    static Texts GetTexts(CNodeFile& node);

    // Takes the section the view shows now (null: none): every text shown is replaced by its own,
    // so nothing of the section shown before stays.
    void ShowNode(CNodeFile* node) { m_shown = node ? GetTexts(*node) : Texts{}; }
    const Texts& Shown() const { return m_shown; }

    // What the view button does for the section: the right view to show (none: nothing), the
    // message told instead (caption "提示", information icon), or for a file (下载) the offer to
    // save a copy where the teacher chooses, as a browser offers a download.
    struct ViewAction {
        std::optional<ViewKind> view;
        std::string strMessage;
        bool bSaveCopy = false;
    };
    static ViewAction ViewButtonAction(int contentType, bool hasPlayer);

    // The name a copy of the file section is offered under: the file's name as the teacher
    // brought it, else that of the file it holds.
    static std::string CopyName(CNodeFile& node);
    // Copies the section's file to the target (replaced only once the copy is whole), as a job of
    // the callback (a status box) when one is given. "" on success, else the message to show (a
    // file out of the course or through a link is refused by its path).
    static std::string SaveCopy(CNodeFile& node, const std::filesystem::path& target,
                                Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr);
    // The folder the last copy went to (empty before the first), where the next is offered.
    const std::filesystem::path& GetCopyFolder() const { return m_copyFolder; }
    void SetCopyFolder(const std::filesystem::path& folder) { m_copyFolder = folder; }

    // Why a video cannot be recorded again with the program's media flags (the recorder and its
    // encoders, the player); "" when it can.
    static std::string RecordRefusal(bool hasEncoder, bool hasPlayer);

    // Converts the section's Office file into a web page in a scratch folder of the user
    // (COfficePreview) and makes the page the section's content; the scratch folder goes with
    // everything the conversion wrote, success or not. "" on success or cancel, else the message
    // to show, naming the file and the reason (a file out of the course or through a link is
    // refused by its path). The conversion runs as a job of the callback (a
    // status box with Cancel) when one is given.
    static std::string SaveAsHtml(CNodeFile& node, Tamrovel::Win32::MFC::CThreadCallBackBasic* callBack = nullptr);

private:
    Texts m_shown;
    std::filesystem::path m_copyFolder;
};
