#include "foundation/TextLocale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace Tamrovel {

namespace {

bool IsPlainLocale(const char* name)
{
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

}  // namespace

void SetTextLocale()
{
    // C.UTF-8 is part of every C library the suite runs on; an environment's other character set
    // would turn the suite's UTF-8 into something else.
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    // gettext follows LANGUAGE only while the messages locale is not "C"; C.UTF-8 stands in for a
    // zh_CN locale that is not installed.
    ::setenv("LANGUAGE", "zh_CN", 1);
    if (!std::setlocale(LC_MESSAGES, "zh_CN.UTF-8") && IsPlainLocale(std::setlocale(LC_MESSAGES, nullptr)))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
}

}  // namespace Tamrovel
