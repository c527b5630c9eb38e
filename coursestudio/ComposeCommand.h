#pragma once
// Starting the suite's outside programs from the course tree: SiteComposer composing the open
// course (the project path with "|H" for an HTML site or "|S" for a classroom package, as one
// argument) and WebFetch downloading a site template. Both are started by argv from the program
// folder and waited for; pump runs meanwhile so the windows stay painted.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CComposeCommand {
public:
    // ApplicationSite: the project path alone, which the composer composes as an application site.
    enum class Format { Html, Classroom, ApplicationSite };
    enum class Result { NotVerified, StartFailed, Ended };

    static constexpr const char* ComposerName = "SiteComposer";

    static std::vector<std::string> MakeComposerArgv(const std::filesystem::path& programFolder,
                                                     const std::filesystem::path& project, Format format);

    // verify (the course check) first; then the program started and waited for without a limit.
    static Result Run(const std::vector<std::string>& argv, const std::function<bool()>& verify,
                      const std::function<void()>& pump);
    // The text shown when the program could not be started.
    static std::string StartFailedText(const std::vector<std::string>& argv);
};
