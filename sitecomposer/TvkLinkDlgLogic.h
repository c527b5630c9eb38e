#pragma once
// The classroom link dialog without its window: the checks of OK and the address through which an
// application website enters a course on the classroom platform. As the platform expects it, the
// address carries the user name and password given (URL-encoded, not hidden); the dialog's hint
// asks for a visitor's account, never a teacher's, and the guest choice leaves both empty.

#include "sitecomposer/CompilerWizardLogic.h"

#include <string>

struct TvkLinkFields {
    std::string Site;
    std::string CourseName;
    std::string TeacherName;
    bool Guest = true;
    std::string UserName;
    std::string Password;
};

// The first field that is missing, as the message that keeps the dialog open; none when all are given.
Tamrovel::Message CheckTvkLinkFields(const TvkLinkFields& fields);
// "<site without final "/">/Root/EnterCourse.asp?CourseName=..&TeacherName=..&UserName=..&Password=..",
// each value's CP936 bytes URL-encoded; as guest the last two are empty. CRunException naming the
// field for a text CP936 cannot hold.
std::string MakeTvkLink(const TvkLinkFields& fields);
