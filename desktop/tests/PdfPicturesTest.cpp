// The pages of a PDF as pictures: each way a run ends with a stand-in renderer, and one real run.

#include "desktop/PdfPictures.h"
#include "foundation/StringUtil.h"
#include "support/StandInProgram.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace Tamrovel;
using End = PdfPicturesResult::End;

namespace {

// A stand-in renderer in folder that writes its arguments to folder/args.txt and runs body with
// $out set to its last argument (the folder and prefix of the pictures).
std::string StandIn(const fs::path& folder, const std::string& body)
{
    return MakeStandInProgram(folder / "render.sh", folder / "args.txt", "for a in \"$@\"; do out=$a; done\n" + body);
}

// A PDF of two empty pages, the first 200 x 100 points, the second 100 x 200.
std::string TwoPagePdf()
{
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets)
        pdf += FormatText("%010zu 00000 n \n", offset);
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Width and height from a PNG's header.
std::pair<unsigned, unsigned> PngSize(const fs::path& png)
{
    const std::string bytes = ReadBytes(png);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto number = [&](size_t at) {
        unsigned value = 0;
        for (size_t i = at; i < at + 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    return {number(16), number(20)};
}

}  // namespace

TEST(PdfPictures, EachWayARunEnds)
{
    const struct {
        const char* what;
        std::string body;
        End ending;
        int exitCode;
        const char* reason;
        std::vector<std::string> pictures;
    } cases[] = {
        // Numbers without padding still come in page order; other files of the folder are no pages.
        {"rendered",
         "for n in 10 2 1 3 4 5 6 7 8 9; do echo png > \"$out-$n.png\"; done\n"
         "echo x > \"$out-x.png\"; echo x > \"$out-1.jpg\"; echo x > \"$(dirname \"$out\")/other-1.png\"\n",
         End::Rendered,
         0,
         "",
         {"slide-1.png", "slide-2.png", "slide-3.png", "slide-4.png", "slide-5.png", "slide-6.png", "slide-7.png",
          "slide-8.png", "slide-9.png", "slide-10.png"}},
        {"a failure",
         "echo png > \"$out-1.png\"\necho \"Syntax Error: Couldn't read xref table\" >&2\nexit 1\n",
         End::Failed,
         1,
         "Syntax Error: Couldn't read xref table",
         {}},
        {"no pictures", "exit 0\n", End::NoPictures, 0, "", {}},
        {"an empty picture", "echo png > \"$out-1.png\"\n: > \"$out-2.png\"\n", End::EmptyPicture, 0, "slide-2.png", {}},
        {"out of time", "sleep 60\n", End::TimedOut, -1, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTempFolder temp;
        const fs::path pdf = MakeFile(temp / "in" / "deck.pdf");
        PdfPicturesJob job(pdf, temp / "work" / "pictures", "slide", 960);
        job.Program = StandIn(temp.Path(), c.body);
        // Only the stand-in that never ends meets the short limit; the others get room on a busy machine.
        const auto limit = c.ending == End::TimedOut ? std::chrono::seconds(2) : std::chrono::seconds(120);
        int pumped = 0;
        const PdfPicturesResult run = RenderPdfPictures(job, limit, [&] { ++pumped; });
        EXPECT_EQ(run.Ending, c.ending);
        EXPECT_EQ(run.Succeeded(), c.ending == End::Rendered);
        EXPECT_EQ(run.ExitCode, c.exitCode);
        EXPECT_EQ(run.Reason, c.reason);
        std::vector<fs::path> expected;
        for (const std::string& name : c.pictures)
            expected.push_back(temp / "work" / "pictures" / name);
        EXPECT_EQ(run.Pictures, expected);
        EXPECT_EQ(ReadBytes(temp / "args.txt"), "-png\n-scale-to-x\n960\n-scale-to-y\n-1\n" + pdf.string() + "\n" +
                                                    (temp / "work/pictures/slide").string() + "\n");
        if (c.ending == End::TimedOut) {
            EXPECT_GT(pumped, 0);
        }
    }
}

TEST(PdfPictures, AMissingProgramOrFolderEndsBeforeAnyRun)
{
    CTempFolder temp;
    const fs::path pdf = MakeFile(temp / "deck.pdf");
    MakeFile(temp / "file");
    const struct {
        const char* what;
        fs::path folder;
        std::string prefix;
        std::string program;
        End ending;
    } cases[] = {
        {"no such program", temp / "pictures", "slide", "/no/such/pdftoppm", End::NotStarted},
        {"no folder", {}, "slide", DefaultPdfPictureProgram, End::NoFolder},
        {"no prefix", temp / "pictures", "", DefaultPdfPictureProgram, End::NoFolder},
        {"a folder that cannot be made", temp / "file" / "pictures", "slide", DefaultPdfPictureProgram, End::NoFolder},
    };
    for (const auto& c : cases) {
        PdfPicturesJob job(pdf, c.folder, c.prefix, 960);
        job.Program = c.program;
        EXPECT_EQ(RenderPdfPictures(job, std::chrono::seconds(120)).Ending, c.ending) << c.what;
    }
}

// The real renderer: one picture a page in page order, each as wide as asked and as tall as its page's shape.
TEST(PdfPictures, PdftoppmRendersEachPage)
{
    CTempFolder temp;
    const fs::path pdf = MakeFile(temp / "two pages.pdf", TwoPagePdf());
    const PdfPicturesResult run = RenderPdfPictures({pdf, temp / "pictures", "page", 320}, std::chrono::seconds(120));
    ASSERT_TRUE(run.Succeeded()) << run.Reason;
    ASSERT_EQ(run.Pictures.size(), 2u);
    EXPECT_EQ(PngSize(run.Pictures[0]), std::make_pair(320u, 160u));
    EXPECT_EQ(PngSize(run.Pictures[1]), std::make_pair(320u, 640u));

    const fs::path broken = MakeFile(temp / "broken.pdf", "not a pdf");
    const PdfPicturesResult failed = RenderPdfPictures({broken, temp / "broken", "page", 320}, std::chrono::seconds(120));
    EXPECT_EQ(failed.Ending, End::Failed);
    EXPECT_NE(failed.ExitCode, 0);
    EXPECT_FALSE(failed.Reason.empty());
}
