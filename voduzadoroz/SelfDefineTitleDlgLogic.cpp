/*
 * Keeps the eight custom titles of the dialog and moves them between SelfDefineTitle.ini and the
 * course tree. Fields fixes the key order, and Title maps each key to its storage: the four
 * teacher keys to m_strTeachers, "课程介绍" to m_strIntro and the three video keys to m_strVideos.
 * Load fills every value by key, Validate checks only the introduction, and Apply hands each key
 * to SetSelfDefineTitle. SetSelfDefineTitle asks the rename callback (RenameInTree for the course
 * tree) first and writes [Title] only after it succeeds.
 */
#include "voduzadoroz/SelfDefineTitleDlgLogic.h"

#include "coursestore/SelfDefineTitle.h"
#include "coursestudio/BookTreeLogic.h"
#include "foundation/Exception.h"
#include "foundation/IniFile.h"
#include "foundation/Text.h"

#include <stdexcept>
#include <utility>

const std::array<CSelfDefineTitleDlgLogic::Field, 8>& CSelfDefineTitleDlgLogic::Fields()
{
    // Title depends on this order: entries 0 to 3 are the teachers, entry 4 the introduction and
    // entries 5 to 7 the videos. The video keys ("课程录像…") differ from their labels ("教学录像…").
    static const std::array<Field, 8> fields{{
        {"主讲教师一", "主讲教师一", IDC_TEACHER1},
        {"主讲教师二", "主讲教师二", IDC_TEACHER2},
        {"主讲教师三", "主讲教师三", IDC_TEACHER3},
        {"主讲教师四", "主讲教师四", IDC_TEACHER4},
        {"课程介绍", "课程介绍", IDC_INTRO},
        {"课程录像一", "教学录像一", IDC_VIDEO1},
        {"课程录像二", "教学录像二", IDC_VIDEO2},
        {"课程录像三", "教学录像三", IDC_VIDEO3},
    }};
    return fields;
}

// A linear search over the keys. A label that differs from its key, such as "教学录像一", is no key, so
// it throws invalid_argument.
const std::string& CSelfDefineTitleDlgLogic::Title(std::string_view key) const
{
    for (size_t i = 0; i < m_strTeachers.size(); ++i) {
        if (key == Fields()[i].key)
            return m_strTeachers[i];
    }
    if (key == Fields()[4].key)
        return m_strIntro;
    for (size_t i = 0; i < m_strVideos.size(); ++i) {
        if (key == Fields()[5 + i].key)
            return m_strVideos[i];
    }
    throw std::invalid_argument("no custom-title key " + std::string(key));
}

std::string& CSelfDefineTitleDlgLogic::Title(std::string_view key)
{
    // Reuses the const lookup; the const_cast only removes the const that as_const added to this
    // non-const object.
    return const_cast<std::string&>(std::as_const(*this).Title(key));
}

void CSelfDefineTitleDlgLogic::Load(const std::filesystem::path& titleFile)
{
    for (const Field& field : Fields())
        Title(field.key) = GetSelfDefineTitle(titleFile, field.key);
    m_bEnableIntro = GetSelfDefineTitleId(titleFile, "课程介绍") != -1;
}

DialogMessage CSelfDefineTitleDlgLogic::Validate() const
{
    // With the limit of 6 bytes, three CP936 Chinese characters (6 bytes) pass and four (8 bytes)
    // fail. Text that CP936 cannot hold fails at any length. The message carries IDC_INTRO to name
    // the edit at fault.
    if (!Tamrovel::FitsCp936(m_strIntro) || Tamrovel::Cp936Size(m_strIntro) > IntroMaxBytes)
        return {{"课程介绍的标题最多为" + std::to_string(IntroMaxBytes) + "个字节（三个汉字）。", "提示",
                 Tamrovel::MessageIcon::Warning},
                IDC_INTRO};
    return {};
}

void CSelfDefineTitleDlgLogic::Apply(const std::filesystem::path& titleFile,
                                     const std::function<bool(int, const std::string&)>& rename) const
{
    // Each key is applied even when an earlier one returned false; the results are not collected.
    for (const Field& field : Fields())
        SetSelfDefineTitle(titleFile, field.key, Title(field.key), rename);
}

bool SetSelfDefineTitle(const std::filesystem::path& titleFile, std::string_view key, const std::string& title,
                        const std::function<bool(int, const std::string&)>& rename)
{
    if (title.empty())
        return false;
    const int id = GetSelfDefineTitleId(titleFile, key);
    // An Id of 0 or -1 skips the rename. A rename that returns false leaves [Title] unwritten.
    if (id < 1 || !rename(id, title))
        return false;
    Tamrovel::CIniFile(titleFile).WriteIniValue("Title", key, title);
    return true;
}

std::function<bool(int, const std::string&)> RenameInTree(CBookTreeLogic& tree)
{
    // The tree is captured by reference, so it must outlive the returned function.
    return [&tree](int id, const std::string& title) {
        // RevealItemById, unlike FindItemById, also reaches a section whose level was never
        // expanded; the collapsed-level test depends on this.
        const int item = tree.RevealItemById(id);
        if (item == CBookTreeLogic::NoItem)
            return false;
        tree.RenameItem(item, title);
        return true;
    };
}
