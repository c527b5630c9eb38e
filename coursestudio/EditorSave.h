#pragma once
// One save of an editor page, without a window: the content is rewritten for its resources, the
// page file is compared with it, the resources are copied or downloaded (a failure keeps that
// resource's old address and is named to the teacher) and the text is written as its declaration
// says (PageBytesFromUtf8).
//
// Content.htm holds the body's inner HTML only, with CR LF line ends: in CP936 with "&#N;" for
// characters CP936 cannot hold unless the text declares another character set.

#include "coursestore/OperationJournal.h"
#include "coursestudio/ResourceGathering.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes Content.htm holds for the editor's UTF-8 content.
std::string EncodePageText(std::string_view utf8);
// The UTF-8 content of a Content.htm file, read as PageTextToUtf8 reads a page; "" when it cannot be
// read or is beyond the bound of pages (PageBound.h).
std::string ReadPageText(const std::filesystem::path& page);

class CEditorSave {
public:
    CEditorSave(const std::filesystem::path& pagePath, const std::filesystem::path& nodeResourceFolder);
    // Copies made for a page that was not written go again.
    ~CEditorSave();
    CEditorSave(const CEditorSave&) = delete;
    CEditorSave& operator=(const CEditorSave&) = delete;

    // Rewrites the content for its resources. False when nothing is to be copied or written: the
    // content is still the text the editor held when the page was loaded or last saved (the
    // teacher has not changed it, whatever the file's own bytes), or the page file already holds
    // exactly the rewritten text.
    bool Prepare(std::string content, const PageAddresses& addresses, std::string_view unedited);
    // Copies and downloads the resources; those that fail get their old address back in Content().
    // The course's operation journal names the copies first, and the resource folder when the
    // save makes it: they stay only once the page that uses them is written (Write), also after a
    // kill; a save that is not leaves the section's folder as it was. Nothing is copied into a
    // resource folder out of the course or behind a link, and Write then refuses the page.
    void CopyResources(const Tamrovel::DownloadLimits& limits, Tamrovel::IProgress* progress = nullptr);
    // Hands the encoded text to the writer (CNodeFile::SavePage) once the copies are on the disk;
    // its answer, false also when it throws. Nothing is written when a copy failed for lack of
    // space or the resource folder was refused. The copies go again when the page was not written.
    bool Write(const std::function<bool(std::string_view encoded)>& savePage);
    // Why the last Write failed, for the teacher: a full disk with its folder, else "保存文件失败！"
    // with the reason on a line of its own when one is known.
    std::string WriteFailureMessage() const;

    const std::string& Content() const { return m_strContent; }
    const std::vector<ResourceCopy>& Resources() const { return m_resources; }
    // How many records are copied or downloaded.
    size_t CopyCount() const;
    // The sources that could not be copied or downloaded (for another reason than a full disk,
    // which Write refuses), in page order.
    const std::vector<std::string>& FailedSources() const { return m_failed; }
    // The message that names them; "" when none failed.
    std::string FailureMessage() const;

private:
    // The journal entry of this save, naming the copies it makes and the folders it makes for them.
    void BeginEntry(std::vector<std::filesystem::path> files, std::vector<std::filesystem::path> folders);
    void SettleCopies();
    // The full disk's text with a folder of the section the teacher finds there.
    std::string NoSpaceMessage() const;

    std::filesystem::path m_pagePath;
    std::filesystem::path m_nodeResourceFolder;
    CResourceGathering m_gathering;
    std::optional<COperationJournal::CEntry> m_copies;
    std::string m_strContent;
    std::vector<ResourceCopy> m_resources;
    std::vector<std::string> m_failed;
    bool m_bNoSpace = false;
    std::string m_strRefusal;  // why the resource folder takes no copies
    std::string m_strWriteFailure;
};
