/*
 * Draws each page of a PDF as a PNG by running a renderer program through CChildProcess, with its
 * output kept in a log in the target folder. RenderPdfPictures checks the folder and the paths
 * first, then runs the program within the time limit. It then collects "<prefix>-<page>.png" files
 * with ListPictures, which uses PageOf to read each page number, and rejects the result if any
 * picture is empty. The result's Ending tells how far this got.
 */
#include "desktop/PdfPictures.h"

#include "desktop/ChildProcess.h"
#include "desktop/OfficeRun.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace fs = std::filesystem;

namespace Tamrovel {

namespace {

// The page number of "<prefix>-<page>.png"; 0 for any other name.
unsigned long PageOf(const std::string& name, const std::string& prefix)
{
    // Example: with prefix "slide", "slide-07.png" gives digits "07" and page 7. "slide-.png" is
    // too short to match.
    const std::string head = prefix + "-";
    const std::string tail = ".png";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return 0;
    const std::string_view digits(name.data() + head.size(), name.size() - head.size() - tail.size());
    // At most nine digits, so the number always fits an unsigned long.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return 0;
    return std::stoul(std::string(digits));
}

// The pictures in page order by number, so that the renderer's padding of the numbers does not matter.
std::vector<fs::path> ListPictures(const PdfPicturesJob& job)
{
    std::vector<std::pair<unsigned long, fs::path>> pages;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(job.Folder, ec))
        if (const unsigned long page = PageOf(entry.path().filename().string(), job.Prefix))
            pages.emplace_back(page, entry.path());
    // Sorting by number puts "p-10" after "p-9" whatever the padding. Equal numbers fall back to
    // path order.
    std::sort(pages.begin(), pages.end());
    std::vector<fs::path> pictures;
    for (auto& page : pages)
        pictures.push_back(std::move(page.second));
    return pictures;
}

}  // namespace

PdfPicturesResult RenderPdfPictures(const PdfPicturesJob& job, std::chrono::milliseconds limit,
                                    const std::function<void()>& pump)
{
    PdfPicturesResult result;
    std::error_code ec;
    // These early returns keep the result's default Ending.
    if (job.Folder.empty() || job.Prefix.empty())
        return result;
    fs::create_directories(job.Folder, ec);
    if (ec)
        return result;
    const fs::path folder = fs::absolute(job.Folder, ec);
    if (ec)
        return result;
    // From here on, any failure to start reports NotStarted.
    result.Ending = PdfPicturesResult::End::NotStarted;
    // Absolute paths, so that neither is ever read as an option.
    const fs::path pdf = fs::absolute(job.Pdf, ec);
    if (ec)
        return result;
    const std::vector<std::string> argv = {job.Program,   "-png", "-scale-to-x", std::to_string(job.Width),
                                           "-scale-to-y", "-1",   pdf.string(),  (folder / job.Prefix).string()};
    // The log is named so that PageOf never takes it for a picture.
    const fs::path log = job.Folder / "render.log";
    CChildProcess process;
    if (!process.Start(argv, log))
        return result;
    if (!process.Wait(limit, result.ExitCode, pump)) {
        result.Ending = PdfPicturesResult::End::TimedOut;
        return result;
    }
    if (result.ExitCode != 0) {
        result.Ending = PdfPicturesResult::End::Failed;
        // The last meaningful line of the renderer's log becomes the reason.
        result.Reason = LastLogLine(log);
        return result;
    }
    std::vector<fs::path> pictures = ListPictures(job);
    if (pictures.empty()) {
        result.Ending = PdfPicturesResult::End::NoPictures;
        return result;
    }
    for (const fs::path& picture : pictures) {
        if (fs::file_size(picture, ec) == 0 || ec) {
            result.Ending = PdfPicturesResult::End::EmptyPicture;
            // Reason names the first empty picture in page order.
            result.Reason = picture.filename().string();
            return result;
        }
    }
    result.Ending = PdfPicturesResult::End::Rendered;
    result.Pictures = std::move(pictures);
    return result;
}

}  // namespace Tamrovel
