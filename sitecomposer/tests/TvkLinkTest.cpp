// The classroom link: the checks of the dialog and the address it builds.
#include "sitecomposer/TvkLinkDlgLogic.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(TvkLink, ChecksInOrder)
{
    // Each case leaves out one field, in the order the checks run: site, course, teacher, then
    // username and password, which count only when guest is off; the all-filled guest case gives
    // no message.
    const struct {
        TvkLinkFields fields;
        const char* message;
    } cases[] = {
        {{"", "c", "t", true, "", ""}, "请您输入课程网站地址！"},
        {{"http://s", "", "t", true, "", ""}, "请您输入课程名！"},
        {{"http://s", "c", "", true, "", ""}, "请您输入教师名！"},
        {{"http://s", "c", "t", false, "", "p"}, "请您输入用户名！"},
        {{"http://s", "c", "t", false, "u", ""}, "请您输入密码！"},
        {{"http://s", "c", "t", true, "", ""}, ""},
    };
    for (const auto& c : cases) {
        const Tamrovel::Message message = CheckTvkLinkFields(c.fields);
        EXPECT_EQ(message.text, c.message);
        // Only a real message is checked for its icon, and every one must be Information.
        if (message) {
            EXPECT_EQ(message.icon, Tamrovel::MessageIcon::Information);
        }
    }
}

TEST(TvkLink, AddressWithEncodedValues)
{
    // A trailing "/" of the site goes; blanks become "+", each CP936 byte "%XX".
    EXPECT_EQ(MakeTvkLink({"http://room.example/", "大学 物理", "王老师", true, "ignored", "ignored"}),
              "http://room.example/Root/EnterCourse.asp?CourseName=%B4%F3%D1%A7+%CE%EF%C0%ED"
              "&TeacherName=%CD%F5%C0%CF%CA%A6&UserName=&Password=");
    // A site without a trailing slash gets one; with guest off the account is kept, with & and #
    // percent-encoded.
    EXPECT_EQ(MakeTvkLink({"http://room.example", "c", "t", false, "a&b", "p#1"}),
              "http://room.example/Root/EnterCourse.asp?CourseName=c&TeacherName=t&UserName=a%26b&Password=p%231");
    // A course name that cannot be converted for the link throws instead of giving an address.
    EXPECT_THROW(MakeTvkLink({"http://s", "\xF0\x9F\x98\x80", "t", true, "", ""}), Tamrovel::CRunException);
}

}  // namespace
