#pragma once
// The custom titles of the eight fixed sections of an application website ("自定义标题", dialog
// 368) without the window: the values the edits show, read from the course's SelfDefineTitle.ini,
// the check of OK, and the renaming of each section that [Id] names, recorded in [Title].

#include "coursestudio/DialogMessage.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class CSelfDefineTitleDlgLogic {
public:
    // The edits, by control id, with the key each one's value belongs to.
    enum {
        IDC_TEACHER1 = 1231,
        IDC_TEACHER2 = 1232,
        IDC_TEACHER3 = 1233,
        IDC_TEACHER4 = 1234,
        IDC_INTRO = 1235,
        IDC_VIDEO1 = 1236,
        IDC_VIDEO2 = 1237,
        IDC_VIDEO3 = 1238
    };
    // The course introduction's title takes at most this many CP936 bytes.
    static constexpr size_t IntroMaxBytes = 6;

    struct Field {
        const char* key;
        const char* label;
        int controlId;
    };
    // The eight keys in the order OK applies them, each with its label and edit.
    static const std::array<Field, 8>& Fields();

    // The edits' values from [Title], and whether the introduction's edit is enabled ([Id]
    // "课程介绍" is not -1). A missing file gives empty values and an enabled edit.
    void Load(const std::filesystem::path& titleFile);
    // The value of the edit of that key.
    std::string& Title(std::string_view key);
    const std::string& Title(std::string_view key) const;
    // The check of OK: the introduction's title must fit its bytes (and be storable as CP936).
    DialogMessage Validate() const;

    // OK: SetSelfDefineTitle for each key in order with the edited value. Throws what the write throws.
    void Apply(const std::filesystem::path& titleFile, const std::function<bool(int, const std::string&)>& rename) const;

    std::string m_strIntro;
    std::array<std::string, 4> m_strTeachers;
    std::array<std::string, 3> m_strVideos;
    int m_bEnableIntro = 0;
};

class CBookTreeLogic;

// The renaming SetSelfDefineTitle asks of the course tree: the section of the Id is found in the
// course (its levels loaded when they were not yet) and renamed under the tree's rules.
std::function<bool(int, const std::string&)> RenameInTree(CBookTreeLogic& tree);

// Renames the section whose Book Id [Id] gives for the key, and records the title in [Title].
// Nothing happens for an empty title, an Id below 1 or a section rename cannot find (rename
// returns false when the course has no section of that Id; what it does with a title it refuses
// is its own, and the title is recorded all the same). True when [Title] was written; a failed
// write throws (CRunException or CFileException).
bool SetSelfDefineTitle(const std::filesystem::path& titleFile, std::string_view key, const std::string& title,
                        const std::function<bool(int, const std::string&)>& rename);
