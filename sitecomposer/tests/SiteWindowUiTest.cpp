// The site window on a virtual display: the composed sample course opened from its folder, its
// tree expanded two levels through the frames' scripts, and a screenshot to look at.
#include "support/ComposeCourse.h"

#include "sitecomposer/BookHtmlCompiler.h"
#include "sitecomposer/windows/SiteWindow.h"

#include "../../htmlpane/tests/support/UiTestApp.h"

#include "coursestore/AppInfo.h"

#include <gtest/gtest.h>
#include <wx/webview.h>

namespace fs = std::filesystem;
using Tamrovel::Test::PumpUntil;

namespace {

// Build-time folder that holds the sample course and the SiteComposer settings this test composes
// with.
const fs::path kProgram = SUITE_PROGRAM_DIR;

// Script path into the document of the MenuFrame iframe; every tree query goes through it, so none
// of them gives anything until that frame has loaded.
const std::string kMenu = "document.getElementById('MenuFrame').contentDocument";

// Script expression for the list holding a node's children: id 3 is treated as the top and maps to
// the SiteTree list itself, any other id to the ul.tree-children directly under the li whose
// data-node-id is that id.
std::string Group(int id)
{
    return id == 3 ? kMenu + ".getElementById('SiteTree')"
                   : kMenu + ".querySelector('li[data-node-id=\"" + std::to_string(id) + "\"] > ul.tree-children')";
}

class SiteWindowUiTest : public ::testing::Test {
protected:
    // The value of an expression of the site's top page, as a number (0 when it is none).
    double Number(const std::string& expression)
    {
        CScriptValue value;
        // The expression runs inside a function with try/catch, so one that throws, such as a
        // query on a frame not yet loaded, gives 0 instead of a script error.
        if (!window->Browser().RunPageScript("(() => { try { return " + expression + "; } catch (e) { return 0; } })()",
                                             &value))
            return 0;
        // Only number results count: a boolean or null from the expression also reads as 0, so an
        // expression must end in a number to be seen.
        return value.kind == CScriptValue::numberValue ? value.number : 0;
    }
    bool WaitFor(const std::string& expression)
    {
        // Pumps the event loop until the expression gives a positive number; false after 20
        // seconds without one.
        return PumpUntil([&] { return Number(expression) > 0; }, std::chrono::seconds(20));
    }

    CTempFolder temp;
    // Declared after the temp folder, so the window is destroyed before the folder it shows is
    // removed.
    std::unique_ptr<CSiteWindow> window;
};

TEST_F(SiteWindowUiTest, TheComposedSampleSiteShowsItsTreeTwoLevelsDeep)
{
    const fs::path site = temp / "site";
    const CAppInfo settings(kProgram / "SiteComposer");
    CRecordingCallBack callback;
    std::string error;
    // Composes the sample course's project into the temp site folder with the province, school and
    // templates from the program's settings; 1 is the success result, anything else prints the
    // composer's error.
    ASSERT_EQ(ComposeHtmlCourseSite({kProgram / "SampleCourse" / "数据结构" / "课程网站" / "数据结构.ktp", site,
                                     settings.GetProvince(), settings.GetSchoolName(), settings.GetTemplatesFolder()},
                                    &callback, error),
              1)
        << error;

    window = std::make_unique<CSiteWindow>(nullptr, site);
    window->Show();
    ASSERT_TRUE(window->OpenIndex());
    ASSERT_TRUE(WaitFor(kMenu + ".querySelectorAll('#SiteTree > li.tree-node').length"))
        << "the tree's first level did not load";
    // Starts at the top list; each level moves parent down to the branch it opened.
    int parent = 3;
    for (int level = 1; level <= 2; ++level) {
        // Maps each child of the parent's list to its node id when it is a tree node with a toggle
        // in its row, else 0, and takes the first positive id: children with ids 5 (no toggle) and
        // 7 (toggle) give [0, 7] and so 7, and no such child gives 0.
        const int branch = static_cast<int>(
            Number("[..." + Group(parent) +
                   ".children].map(e => e.matches('li.tree-node') && "
                   "e.querySelector(':scope > .tree-row > .tree-toggle') ? Number(e.dataset.nodeId) : 0)"
                   ".find(id => id > 0) || 0"));
        ASSERT_GT(branch, 0) << "no section with children at level " << level;
        // The comma expression returns 1 after the click; a missing label makes querySelector give
        // null, the call throws and Number gives 0.
        ASSERT_GT(Number("(" + kMenu + ".querySelector('li[data-node-id=\"" + std::to_string(branch) +
                         "\"] > .tree-row > a.tree-label').click(), 1)"),
                  0);
        // Expanded means the branch's child list exists, is not hidden and has at least one direct
        // tree node; a hidden list yields false, which Number reads as 0.
        EXPECT_TRUE(WaitFor("(() => { const g = " + Group(branch) +
                            "; return g && !g.hidden && g.querySelectorAll(':scope > li.tree-node').length; })()"))
            << "section " << branch << " did not expand";
        parent = branch;
    }
    // The notice for a site opened from disk is not shown here.
    EXPECT_EQ(Number(kMenu + ".querySelectorAll('.is-error').length"), 0);
    // Nothing outside the folder is reachable from the site's pages.
    EXPECT_EQ(Number("(() => { const x = new XMLHttpRequest(); x.open('GET', '../../../etc/passwd', false);"
                     " try { x.send(); return x.status === 200 ? 1 : 0; } catch (e) { return 0; } })()"),
              0);

    // A page cannot lead the window out of the site.
    const std::string main = "document.getElementById('MainFrame').contentWindow";
    // The navigation's own result is ignored; only where the frame ends up is checked.
    Number("(" + main + ".location.href = 'file:///etc/hostname', 1)");
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(500));
    // Passes only if the main frame is still on a kcsite: page with content; a frame that left the
    // site shows another protocol or throws on access, and both give 0.
    EXPECT_EQ(Number("(() => { const w = " + main +
                     "; return w.location.protocol === 'kcsite:' &&"
                     " w.document.body.innerHTML.length > 0 ? 1 : 0; })()"),
              1);

    // Time for the page to finish drawing before the screenshot.
    Tamrovel::Test::PumpEvents(std::chrono::milliseconds(3000));
    const fs::path png = fs::path(SUITE_BINARY_DIR) / "screenshots" / "SiteWindow.png";
    ASSERT_TRUE(Tamrovel::Test::SaveWindowScreenshot(window->Browser().GetWebView(), png));
    // A file above 1000 bytes rules out an empty image.
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace

int main(int argc, char** argv)
{
    return Tamrovel::Test::RunUiTests(argc, argv);
}
