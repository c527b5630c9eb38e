#pragma once
// The reply convention of every course-server page: the outcome stands in three lines of the
// response headers ("Operation Type: ", "Successful: ", "Error Code: "), the data in the body as
// lines of fields separated by BEL. The body arrives in CP936.

#include <string>
#include <string_view>
#include <vector>

struct CourseServerReply {
    // Error codes the server reports.
    enum ErrorCode {
        ErrorNone = 0,
        ErrorHttpProxy = 1,
        ErrorParameter = 2,
        ErrorServerDatabase = 4,
        ErrorNoCourse = 8,
        ErrorInvalidLog = 16,
        ErrorCourseInUse = 17,
        ErrorServerText = 64,
        ErrorNoOperation = 128,
    };

    static constexpr char FieldSeparator = '\x07';

    std::string Operation;  // text after "Operation Type: " (last such line)
    bool HasSuccessful = false;
    bool Successful = false;  // "Successful: " followed by "1"
    bool HasErrorCode = false;
    int Code = 0;      // number after "Error Code: "
    std::string Body;  // as received (CP936)

    // Reads the status lines of raw response headers (lines ending CR LF); the prefixes are
    // matched case-sensitively at the start of a line, the last occurrence wins.
    static CourseServerReply Parse(std::string_view rawHeaders, std::string body);

    // The reply counts as successful only when it names its operation and says "Successful: 1".
    bool IsSuccess() const { return !Operation.empty() && HasSuccessful && Successful; }
    // The code a failed reply is judged by: 128 without operation, else the reported code.
    int FailureCode() const { return Operation.empty() ? ErrorNoOperation : Code; }

    // Throws what a failed reply means (CInvalidLogException for code 16, CRunException with the
    // user's text otherwise); returns quietly for a successful reply.
    void ThrowIfFailed() const;

    // The body cut into lines (CR dropped, split at LF) and a line cut into its fields.
    std::vector<std::string> Lines() const;
    static std::vector<std::string> Fields(std::string_view line);
};

// The text the user sees for a failure code (not for 16, which is no failure text).
std::string CourseServerErrorText(int code, std::string_view body);
