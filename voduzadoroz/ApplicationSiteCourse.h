#pragma once
// What Voduzadoroz changes in making and keeping an application-website course, without windows:
// the initial sections read as a plain table, the new course's initial data (the template's skin
// folders and the custom-title file), the template change among templates of the same sections,
// and the content type proposed for a section.

#include "coursestore/CourseSession.h"
#include "coursestore/NewCourseParams.h"
#include "coursestudio/TemplateSkinCopy.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CAppInfo;
class CSiteTemplates;

// Reads the initial-sections file (CP936 text, one section a line, five fields
// "Title,FirstChild,NextSibling,Page,Selected") and appends a node a line. A line of other than
// five fields ends the reading with false (the nodes before it stay); false also when the file
// cannot be read. One final line break ends no line.
bool LoadInitialNodeTable(const std::filesystem::path& file, std::vector<InitialNode>& nodes);
// The template's InitialNodes.txt, else SysData/VoduzadorozInitialNodes.txt.
bool LoadInitialNodes(const CAppInfo& settings, const std::string& templateName, std::vector<InitialNode>& nodes);
std::filesystem::path InitialNodesFile(const CAppInfo& settings, const std::string& templateName);

// A new application-website course: the course folders and SysData's Data, then the template's
// skin folders into NodeResource and the custom-title file (the template's, else SysData's) into
// the Data folder.
class CApplicationSiteSession : public CCourseSession {
public:
    using CCourseSession::CCourseSession;

protected:
    void CopyInitialData(const NewCourseParams& params, std::vector<std::filesystem::path>& made) override;
};

// The set-template command: the chosen template must have the same initial sections as the
// current one (else Refused with the way to move the course); then the name is stored and the
// skin folders replaced. A failed copy puts the old folders and the old name back.
TemplateChange ChangeApplicationSiteTemplate(const std::string& current, const std::string& chosen,
                                             const CSiteTemplates& templates, const std::filesystem::path& nodeResource,
                                             const std::function<bool(const std::string&)>& storeName);

// "参考文献" is proposed an outside link, every other section a page of the built-in editor.
bool SuggestCreateType(const std::string& title, int& createType, std::string& hint);
