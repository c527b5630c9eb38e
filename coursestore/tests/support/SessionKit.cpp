/*
 * Support for session tests. CFakeSessionPrompt stands in for the user's dialogs: it records every
 * message, password, password-change and template request and answers each from a scripted queue.
 * CSessionKit builds a program folder holding the shipped data, one template, and an AppInfo.ini
 * that points at a test course server seeded from fixtures. Status boxes are counted while alive.
 * SetSysInfo rewrites AppInfo.ini and rebuilds the CAppInfo, and course values and the check log
 * are read from the server's data folder.
 */
#include "SessionKit.h"

#include "foundation/IniFile.h"
#include "foundation/MD5Digest.h"
#include "foundation/StringUtil.h"
#include "foundation/Text.h"
#include "foundation/TextFile.h"

namespace fs = std::filesystem;
using Tamrovel::CIniFile;

namespace {

// A status box of the fake: counted while open, its texts kept by the prompt.
class CFakeStatusBox : public Tamrovel::IProgress {
public:
    // The count rises here and falls in the destructor, so openStatusBoxes is the number of boxes
    // still alive. The prompt must outlive each box.
    explicit CFakeStatusBox(CFakeSessionPrompt& prompt) : m_prompt(prompt) { ++m_prompt.openStatusBoxes; }
    ~CFakeStatusBox() override { --m_prompt.openStatusBoxes; }
    // The progress number is ignored; only the texts are kept.
    void OnStatus(const std::string& text, int) override { m_prompt.statusTexts.push_back(text); }

private:
    CFakeSessionPrompt& m_prompt;
};

}  // namespace

std::unique_ptr<Tamrovel::IProgress> CFakeSessionPrompt::BeginStatus()
{
    return std::make_unique<CFakeStatusBox>(*this);
}

void CFakeSessionPrompt::HoldStatus(int milliseconds)
{
    // Nothing waits here. The running total lets a test see how long the status would have been
    // held.
    heldMilliseconds += milliseconds;
}

Tamrovel::MessageAnswer CFakeSessionPrompt::MessageBox(const std::string& text, const std::string& caption,
                                                       Tamrovel::MessageButtons buttons, Tamrovel::MessageIcon icon)
{
    messages.push_back({text, caption, buttons, icon});
    // An Ok-only box takes no scripted answer. Any other box takes the next one, or Cancel once
    // the script is empty.
    if (buttons == Tamrovel::MessageButtons::Ok)
        return Tamrovel::MessageAnswer::Ok;
    if (answers.empty())
        return Tamrovel::MessageAnswer::Cancel;
    const Tamrovel::MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

namespace {

// The next scripted dialog answer: false for Cancel or when the script has run out.
template <typename T>
bool TakeNext(std::deque<std::optional<T>>& script, T& value)
{
    if (script.empty())
        return false;
    // The entry is copied before it is popped. An empty optional stands for Cancel: it is used up
    // but leaves value unchanged.
    const auto next = script.front();
    script.pop_front();
    if (next)
        value = *next;
    return next.has_value();
}

}  // namespace

bool CFakeSessionPrompt::AskPassword(const CourseInfo& course, std::string& password)
{
    // The hook runs before the course is recorded, with the number of earlier password dialogs, so
    // the first call sees 0.
    if (onPasswordDialog)
        onPasswordDialog(static_cast<int>(passwordCourses.size()));
    passwordCourses.push_back(course);
    return TakeNext(passwords, password);
}

bool CFakeSessionPrompt::AskPasswordChange(const std::string& prompt, std::string& oldPassword, std::string& newPassword)
{
    ++passwordChangeDialogs;
    passwordChangePrompts.push_back(prompt);
    std::pair<std::string, std::string> change;
    // Both passwords are set only when a change is scripted; otherwise they keep what the caller
    // passed in.
    if (!TakeNext(changes, change))
        return false;
    oldPassword = change.first;
    newPassword = change.second;
    return true;
}

bool CFakeSessionPrompt::ChooseTemplate(std::string& templateName)
{
    ++templateDialogs;
    const bool chosen = TakeNext(templates, templateName);
    // The hook fires only when a template was chosen, not on Cancel or an empty script.
    if (chosen && onTemplateChosen)
        onTemplateChosen();
    return chosen;
}

std::vector<std::string> CFakeSessionPrompt::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& message : messages)
        texts.push_back(message.text);
    return texts;
}

std::string PasswordDigest(const std::string& password)
{
    // The digest is taken over the CP936 bytes of the password, not its UTF-8 text.
    return Tamrovel::MakeMD5Hex(Tamrovel::ToCp936(password));
}

CSessionKit::CSessionKit() : m_server(std::make_unique<Tamrovel::Testing::CourseServer>())
{
    m_programFolder = m_folder / "bin";
    // Only Data and the one Template are copied from the shipped SysData, so sessions in these
    // tests see a single template.
    const fs::path shipped = fs::path(SUITE_PROGRAM_DIR) / "SysData";
    fs::create_directories(SysData() / "Templates");
    fs::copy(shipped / "Data", SysData() / "Data", fs::copy_options::recursive);
    fs::copy(shipped / "Templates" / Template, SysData() / "Templates" / Template, fs::copy_options::recursive);

    // AppInfo.ini is written before ReloadAppInfo so that the new CAppInfo is built from these
    // values. ServerURL points at the test server.
    const CIniFile ini(m_programFolder / "AppInfo.ini");
    ini.WriteIniValue("SysInfo", "ServerURL", m_server->BaseUrl());
    ini.WriteIniInt("SysInfo", "Province", Province);
    ini.WriteIniValue("SysInfo", "SchoolName", School);
    ReloadAppInfo();

    // The fixtures are copied last, over the server's data folder, replacing files that have the
    // same name.
    fs::copy(fs::path(SUITE_SOURCE_DIR) / "coursestore/tests/fixtures/courseserver", m_server->DataDir(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void CSessionKit::ReloadAppInfo()
{
    // A new CAppInfo is built in place of the old one, so it reflects what is on disk at this
    // moment.
    m_appInfo = std::make_unique<CAppInfo>(m_programFolder / "CourseStudio", User());
}

void CSessionKit::SetSysInfo(const std::string& key, const std::string& value)
{
    CIniFile(m_programFolder / "AppInfo.ini").WriteIniValue("SysInfo", key, value);
    ReloadAppInfo();
}

void CSessionKit::SetCourseValue(long id, const std::string& key, const std::string& value) const
{
    const fs::path file = m_server->DataDir() / "CourseMgr" / "Courses.ini";
    // The CourseMgr folder may not exist yet on a fresh server.
    fs::create_directories(file.parent_path());
    // Each course's values sit in a section named by its id.
    CIniFile(file).WriteIniValue(std::to_string(id), key, value);
}

std::string CSessionKit::GetCourseValue(long id, const std::string& key) const
{
    return CIniFile(m_server->DataDir() / "CourseMgr" / "Courses.ini").GetIniValue(std::to_string(id), key);
}

std::vector<std::string> CSessionKit::CheckLog() const
{
    return Tamrovel::SplitLines(ReadBytes(m_server->DataDir() / "CourseMgr" / "Checks.log"));
}
