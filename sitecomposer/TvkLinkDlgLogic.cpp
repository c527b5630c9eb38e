/*
 * Checks the classroom link dialog's fields and builds the course entry address from them. Every
 * query value passes through Encoded, so a single field that CP936 cannot hold makes MakeTvkLink
 * throw instead of returning an address.
 */
#include "sitecomposer/TvkLinkDlgLogic.h"

#include "foundation/Exception.h"
#include "foundation/PathUtil.h"
#include "foundation/Text.h"
#include "foundation/UrlEncoding.h"

using namespace Tamrovel;

namespace {

// The field name leads the error text, so the message tells the user which box to retype.
std::string Encoded(const std::string& text, const char* field)
{
    if (!FitsCp936(text))
        throw CRunException(std::string(field) + "中含有不能使用的字符，请您重新输入。");
    return EncodeQueryValue(ToCp936(text));
}

}  // namespace

Tamrovel::Message CheckTvkLinkFields(const TvkLinkFields& fields)
{
    const auto missing = [](const char* text) {
        return Tamrovel::Message{text, "提示", Tamrovel::MessageIcon::Information};
    };
    // The fields are checked in dialog order, and only the first missing one is reported. User
    // name and password count only when Guest is off.
    if (fields.Site.empty())
        return missing("请您输入课程网站地址！");
    if (fields.CourseName.empty())
        return missing("请您输入课程名！");
    if (fields.TeacherName.empty())
        return missing("请您输入教师名！");
    if (!fields.Guest && fields.UserName.empty())
        return missing("请您输入用户名！");
    if (!fields.Guest && fields.Password.empty())
        return missing("请您输入密码！");
    return {};
}

std::string MakeTvkLink(const TvkLinkFields& fields)
{
    // As guest, a typed account is dropped even if filled in, yet the UserName and Password keys
    // still appear in the address with empty values.
    const std::string user = fields.Guest ? std::string() : fields.UserName;
    const std::string password = fields.Guest ? std::string() : fields.Password;
    return RemoveSeparator(fields.Site, '/') +
           "/Root/EnterCourse.asp?CourseName=" + Encoded(fields.CourseName, "课程名") +
           "&TeacherName=" + Encoded(fields.TeacherName, "教师名") + "&UserName=" + Encoded(user, "用户名") +
           "&Password=" + Encoded(password, "密码");
}
