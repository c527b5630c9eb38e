#pragma once
// The pages of a PDF as pictures, the one way the suite runs pdftoppm: by argv, with a time limit
// that ends it together with everything it started, what it says kept in a log, and a run that
// leaves no picture or an empty one counted as failed.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tamrovel {

// The page renderer unless a job names another: a name searched in PATH, or a path.
inline constexpr const char* DefaultPdfPictureProgram = "pdftoppm";

struct PdfPicturesJob {
    PdfPicturesJob() = default;
    PdfPicturesJob(std::filesystem::path pdf, std::filesystem::path folder, std::string prefix, int width)
        : Pdf(std::move(pdf)),
          Folder(std::move(folder)),
          Prefix(std::move(prefix)),
          Width(width)
    {
    }

    std::filesystem::path Pdf;
    // A folder for these pictures alone, made when missing: "<Prefix>-<page>.png" and render.log go in it.
    std::filesystem::path Folder;
    std::string Prefix;
    // Width of each picture in pixels; the height keeps the page's proportions.
    int Width = 0;
    std::string Program = DefaultPdfPictureProgram;
};

struct PdfPicturesResult {
    enum class End { Rendered, NoFolder, NotStarted, TimedOut, Failed, NoPictures, EmptyPicture };
    End Ending = End::NoFolder;
    // How the renderer ended (Failed and the endings after it).
    int ExitCode = -1;
    // One picture a page, in page order, when Rendered.
    std::vector<std::filesystem::path> Pictures;
    // Failed: the last line the renderer wrote (may be empty). EmptyPicture: the empty picture's name.
    std::string Reason;

    bool Succeeded() const { return Ending == End::Rendered; }
};

// Renders every page and waits at most limit (zero: no limit), running pump about every 50 ms
// meanwhile. Rendered only when the renderer ended with 0 and left pictures none of which is empty.
PdfPicturesResult RenderPdfPictures(const PdfPicturesJob& job, std::chrono::milliseconds limit,
                                    const std::function<void()>& pump = {});

}  // namespace Tamrovel
