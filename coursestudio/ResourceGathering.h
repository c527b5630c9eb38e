#pragma once
// Saving an editor page with its resources: which pictures and embedded files of the page are
// copied or downloaded into the section's "res" folder under new names, how the page text is
// rewritten to point at them, how links to other sections and to the page's own anchors become
// relative, and which files of "res" the page no longer mentions. Plain logic over the addresses
// the design pane's document lists; the editor window feeds it.

#include "desktop/WebDownload.h"
#include "foundation/Progress.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One resource decided at a save, in the order the resources are met.
struct ResourceCopy {
    bool bCopy = false;    // copy or download strSource to strTarget at the save
    bool bRemote = false;  // strSource is an "http://" address
    std::string strSource;
    std::string strName;  // the file's name in the resource folder
    std::string strTarget;
    std::string strNewAddress;  // written into the page in place of strOldAddress
    std::string strOldAddress;  // the attribute value as the page held it
};

// An address of the page as its attribute holds it and as the document resolved it against the
// page's own address (a picture's "a.gif" and "file:///course/N3/a.gif").
struct ElementAddress {
    std::string written;
    std::string resolved;
};

struct PageAddresses {
    std::vector<ElementAddress> images;
    std::vector<ElementAddress> embeds;
    std::vector<ElementAddress> anchors;  // links that carry a name or an id
    std::string pageUrl;                  // the design pane's own address; empty when unknown
};

// True when path begins with folder (bytes, letter case kept: the disk tells "Res" from "res")
// and either the folder ends with the separator or the path's next character is the separator.
bool IsPathUnderFolder(std::string_view folder, std::string_view path, char separator);

// A local file that may be taken into a course: a regular file (after links are followed) with no
// hidden (dot-name) component and outside /proc, /sys and /dev.
bool IsGatherableFile(const std::filesystem::path& path);

// The page text with every attribute value `oldValue` (as an element's innerHTML serialises it,
// between double quotes) replaced by newValue.
std::string ReplaceAttributeValue(std::string_view content, std::string_view oldValue, std::string_view newValue);

class CResourceGathering {
public:
    // pagePath: the section's Content.htm; nodeResourceFolder: the folder of the section folders.
    CResourceGathering(const std::filesystem::path& pagePath, const std::filesystem::path& nodeResourceFolder);

    // The "res" folder beside the page, with a final "/".
    const std::string& GetResFolder() const { return m_strResFolder; }

    // Why the "res" folder is not the course's own to write into or clear: it lies out of the
    // section folders or behind a link (CCourseFolder::RefuseSectionPath); empty when it is.
    std::string ResFolderRefusal() const;

    // Decides one resource from its resolved address. False when nothing is to be done: an
    // address of another scheme, a local file that is missing or not gatherable, or no free name.
    bool ResolveResource(std::string_view address, ResourceCopy& record,
                         const std::vector<std::string>* takenNames = nullptr) const;

    // Rewrites the content for the page's pictures, embedded files and links and lists the
    // resources (copies first decided here, each address once).
    void GatherResources(std::string& content, const PageAddresses& addresses, std::vector<ResourceCopy>& list) const;

    // Deletes the files directly in "res" whose names the content mentions neither as written nor
    // percent-escaped; sub-folders and links are never touched, and the names of the links it
    // would have deleted go to linksLeft, in name order. False when the folder cannot be read, or
    // lies outside the section folders' folder or behind a link.
    bool ClearUnusedResources(std::string_view content, std::vector<std::string>* linksLeft = nullptr) const;

private:
    std::string LinkAddress(const std::string& resolved) const;

    std::string m_strPagePath;
    std::string m_strPageFolder;  // with a final "/"
    std::string m_strResFolder;
    std::string m_strNodeResourceFolder;  // with a final "/"
};

// Copies or downloads every record with bCopy set (a copy never replaces an existing file) and
// answers the indexes of those that failed. progress gets the percentage of records gone through
// and is asked for a cancel between files; what was not done counts as failed. noSpace, when
// given, tells whether a copy or a download failed for lack of space; the records after it are
// then not tried. A copy is made under a temporary name and takes the target's only when whole,
// unless journaled: the caller's journal entry names the targets and removes whatever a failed or
// killed copy left of them, so each copy is written at its place at once. The targets' folder is
// made here, unless journaled: the caller made it once its entry named it.
std::vector<size_t> CopyResources(const std::vector<ResourceCopy>& list, const Tamrovel::DownloadLimits& limits,
                                  Tamrovel::IProgress* progress = nullptr, bool* noSpace = nullptr,
                                  bool journaled = false);

// Puts the old address of a resource that could not be copied back into the content.
void RestoreOldAddress(std::string& content, const ResourceCopy& record);
