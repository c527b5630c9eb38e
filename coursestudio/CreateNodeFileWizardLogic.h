#pragma once
// The new-section-file wizard "创建栏目文件向导" without its window: the create types of the first
// page, the controls the second page shows for each, the import filters, and the checks Finish
// makes before it fills the NodeFileParam.

#include "coursestudio/DialogMessage.h"
#include "coursestore/NodeFileParam.h"

#include <string>
#include <utility>
#include <vector>

// What the second page's controls hold when Finish is pressed.
struct NodeFileWizardInput {
    int nCreateType = -1;
    std::string strOutsideFile;          // 1076
    std::string strComment;              // 1236
    int nOfficeType = -1;                // radios 1072-1074: 0-2, -1 none
    bool bSaveAsWebPage = false;         // 1078
    std::string strSiteFolder;           // 1079
    std::string strSiteHomePage;         // 1081
    std::string strLink = "http://";     // 1083
    std::string strCoursewareFolder;     // 1089
    std::string strImportFolder;         // 1152
    std::string strFilterValue = "*.*";  // value of combo 1231
    std::string strCustomFilter;         // 1232
    std::string strInSiteLink;           // 1186
    bool bNewWindow = false;             // box 1227, when enabled
    int nOpenRadio = -1;                 // radios 1228-1230: 0-2, -1 none
};

class CCreateNodeFileWizardLogic {
public:
    // Control ids of the pages.
    enum : int {
        IDC_EDITOR = 1054,
        IDC_OUTSIDE_FILE = 1055,
        IDC_OUTSIDE_EDITOR = 1056,
        IDC_SITE = 1057,
        IDC_LINK = 1058,
        IDC_COURSEWARE = 1075,
        IDC_VIDEO = 1059,
        IDC_FOLDER = 1150,
        IDC_IN_SITE_LINK = 1185,
        IDC_FILE_EDIT = 1076,
        IDC_FILE_BROWSE = 1077,
        IDC_COMMENT = 1236,
        IDC_WORD = 1072,
        IDC_POWERPOINT = 1073,
        IDC_EXCEL = 1074,
        IDC_WEB_PAGE = 1078,
        IDC_SITE_FOLDER = 1079,
        IDC_SITE_BROWSE = 1080,
        IDC_HOME_PAGE = 1081,
        IDC_HOME_BROWSE = 1082,
        IDC_LINK_EDIT = 1083,
        IDC_COURSEWARE_FOLDER = 1089,
        IDC_COURSEWARE_BROWSE = 1090,
        IDC_IMPORT_FOLDER = 1152,
        IDC_IMPORT_BROWSE = 1153,
        IDC_FILTER = 1231,
        IDC_CUSTOM_FILTER = 1232,
        IDC_CUSTOM_LABEL = 1234,
        IDC_IN_SITE_EDIT = 1186,
        IDC_IN_SITE_BROWSE = 1226,
        IDC_NEW_WINDOW = 1227,
        IDC_OPEN_NORMAL = 1228,
        IDC_OPEN_MAXIMIZED = 1229,
        IDC_OPEN_FULL_SCREEN = 1230,
    };
    static constexpr const char* SelfDefining = "SelfDefining";

    struct CreateChoice {
        int nRadioId;
        const char* text;
        const char* tip;
    };
    // The nine radios of the first page, in create-type order.
    static const std::vector<CreateChoice>& CreateChoices();
    // The radio checked for a preset create type (-1 and unknown types: the internal editor).
    static int RadioForPreset(int createType);
    // What the first page starts with: the create type checked (-1: the internal editor) and the
    // suggestion the checked radio's tip then begins with. The wizard fills it before it shows.
    struct Preset {
        int nCreateType = -1;
        std::string strSuggestion;
    };
    // The tip of a first-page radio under the preset.
    static std::string TipFor(const CreateChoice& choice, const Preset& preset);
    // Text shown and value kept of each filter choice, the first selected at start.
    static const std::vector<std::pair<std::string, std::string>>& ImportFilters();

    // The second page's controls of a create type, with their place below the top of the group
    // box, in order.
    struct PlacedControl {
        int nId;
        int nTop;
    };
    static std::vector<PlacedControl> ControlsForType(int createType);

    // Finish: the first failing check of the create type (the outside file that does not exist
    // is emptied in input), or the parameters filled and an empty message.
    static DialogMessage ValidateNodeFileParam(NodeFileWizardInput& input, NodeFileParam& param);
    // The open type the page gives: 1-3 for the radios when the new-window box is checked, else 0.
    static int OpenTypeOf(const NodeFileWizardInput& input);
    // A custom filter: pieces at ";" (empty ones included), each "*." and at least one character.
    static bool IsValidCustomFilter(const std::string& filter);
    // Whether the address starts with a scheme the link check accepts (case ignored).
    static bool HasKnownScheme(const std::string& link);
    // Whether the page lies inside the folder (case ignored, at a separator).
    static bool IsInsideFolder(const std::string& folder, const std::string& page);
};
