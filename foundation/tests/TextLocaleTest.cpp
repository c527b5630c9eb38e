// The suite's text locale, set at a program's start: UTF-8 characters whatever the environment
// names, so that the C library's reasons come out in Chinese rather than as "?".
#include "foundation/TextLocale.h"

#include "foundation/Exception.h"
#include "foundation/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <string>

using namespace Tamrovel;

TEST(TextLocale, CharactersAreUtf8AndSystemReasonsChineseWhateverTheEnvironmentNames)
{
    const struct {
        const char* name;
        const char* lang;  // nullptr: the variable is unset, as on a system that names no locale
    } cases[] = {{"no locale named", nullptr},
                 {"C", "C"},
                 {"POSIX", "POSIX"},
                 {"C.UTF-8", "C.UTF-8"},
                 {"a locale that is not installed", "xx_YY.UTF-8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LANGUAGE"})
            ::unsetenv(variable);
        if (c.lang)
            ::setenv("LANG", c.lang, 1);
        else
            ::unsetenv("LANG");
        // A program starts in the C locale.
        std::setlocale(LC_ALL, "C");
        SetTextLocale();
        EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
        const std::string reason = GetSystemErrorText(ENOTDIR);
        EXPECT_EQ(reason, "不是目录");
        EXPECT_TRUE(IsValidUtf8(reason));
        EXPECT_EQ(reason.find('?'), std::string::npos) << reason;
        char number[16];
        std::snprintf(number, sizeof number, "%.1f", 1.5);
        EXPECT_STREQ(number, "1.5");
    }
    std::setlocale(LC_ALL, "C");
}
