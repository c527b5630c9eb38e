// The sample course of the program folder composed as SiteComposer composes it. With
// SITECOMPOSER_SITE set, the site is composed into that folder and kept (the browser check
// serves it).
#include "support/ComposeCourse.h"
#include "support/SiteLinks.h"

#include "sitecomposer/BookHtmlCompiler.h"

#include "coursestore/AppInfo.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = SUITE_PROGRAM_DIR;
const fs::path kProject = kProgram / "SampleCourse" / "数据结构" / "课程网站" / "数据结构.ktp";

TEST(SampleCourseTest, ComposesCompletelyWithEveryLinkResolved)
{
    ASSERT_TRUE(fs::exists(kProject));
    CTempFolder temp;
    const char* kept = std::getenv("SITECOMPOSER_SITE");
    // An empty SITECOMPOSER_SITE counts as unset, so the site goes below the temporary folder.
    const fs::path site = kept && *kept ? fs::path(kept) : temp / "site";
    // Clearing the site first keeps files of an earlier kept run from passing the checks below.
    fs::remove_all(site);

    const CAppInfo settings(kProgram / "SiteComposer");
    CRecordingCallBack callback;
    std::string error;
    ASSERT_EQ(ComposeHtmlCourseSite(
                  {kProject, site, settings.GetProvince(), settings.GetSchoolName(), settings.GetTemplatesFolder()},
                  &callback, error),
              1)
        << error;
    EXPECT_EQ(error, "");

    // The pages ViewContent3 to ViewContent17 are expected, fifteen in all, but LoadNode pages
    // only for nodes 3, 5, 6 and 10.
    for (int id = 3; id <= 17; ++id)
        EXPECT_TRUE(fs::exists(site / "Content" / ("ViewContent" + std::to_string(id) + ".htm"))) << id;
    for (int id : {3, 5, 6, 10})
        EXPECT_TRUE(fs::exists(site / "Content" / ("LoadNode" + std::to_string(id) + ".htm"))) << id;
    EXPECT_TRUE(fs::exists(site / "Content" / "N8" / "Lecture" / "index.htm"));
    EXPECT_FALSE(fs::exists(site / "KTCourse.mdb"));
    // Index.htm holds CP936 bytes, so the course title is searched as CP936 and not as UTF-8.
    EXPECT_NE(ReadBytes(site / "Index.htm").find(Tamrovel::ToCp936("数据结构")), std::string::npos);
    // Each broken link is reported as its own failure, naming the page and the link.
    for (const BrokenLink& broken : FindBrokenLinks(site))
        ADD_FAILURE() << broken.Page << ": " << broken.Link;
}

}  // namespace
