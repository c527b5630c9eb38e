/*
 * Builds slide inputs and media on disk for recorder tests. A saved slide show is written straight
 * through WriteSlideShowFolder from one small picture. A real presentation is converted by
 * LibreOffice from flat ODP XML generated here, and a short Ogg clip comes from gst-launch-1.0.
 * MakeDeck and MakeClip return an empty path on failure. LectureDeck only builds a path into the
 * source tree, and UseBuildProgramFolder points the recorder at the build's program folder.
 */
#include "RecorderFixtures.h"

#include "desktop/OfficeRun.h"
#include "foundation/StringUtil.h"
#include "foundation/TextFile.h"
#include "foundation/tests/support/AsfFixtures.h"
#include "lecturecapture/CommonFunction.h"
#include "lecturecapture/SlideShowExport.h"

#include <chrono>

namespace fs = std::filesystem;

namespace Tamrovel::Testing {

std::string TinyPng()
{
    // A dark blue slide under a light title band, so that a shown slide differs from an empty pane.
    static const char bytes[] =
        "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00\x00\x06\x08\x02"
        "\x00\x00\x00\x71\x67\x48\xAC\x00\x00\x00\x18\x49\x44\x41\x54\x78\xDA\x63\xF8\x70\xC2\x01\x2B\x62\xC0\x29"
        "\xA1\xE0\x30\x01\x2B\xA2\xA2\x04\x00\x3C\x51\x3D\x81\x4E\x44\x17\xF0\x00\x00\x00\x00\x49\x45\x4E\x44\xAE"
        "\x42\x60\x82";
    // sizeof counts the literal's closing NUL, hence the - 1. Passing the length keeps any zero
    // bytes inside the data.
    return std::string(bytes, sizeof bytes - 1);
}

fs::path MakeSavedShow(const fs::path& folder, const std::string& name, const std::vector<std::string>& titles)
{
    // Every slide refers to this one picture file. It is removed once the show is written, leaving
    // only the .htm and its .files folder.
    const fs::path picture = folder / (name + "-picture.png");
    File::SaveTextFile(picture, TinyPng());
    std::vector<Recorder::ExportSlide> slides;
    for (const std::string& title : titles)
        slides.push_back({picture, title});
    const fs::path page = folder / (name + ".htm");
    Recorder::WriteSlideShowFolder(slides, page, folder / (name + ".files"), name);
    fs::remove(picture);
    return page;
}

fs::path MakeDeck(const fs::path& folder, const std::string& name, const std::vector<std::string>& titles,
                  const std::string& format)
{
    // LibreOffice takes a frame for a placeholder only with a presentation style and the layout layer.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                      "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                      "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
                      "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                      "office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
                      "<office:styles>\n"
                      "<style:style style:name=\"Default-title\" style:family=\"presentation\"/>\n"
                      "<style:style style:name=\"Default-outline1\" style:family=\"presentation\"/>\n"
                      "<style:presentation-page-layout style:name=\"AL1T1\">\n"
                      "<presentation:placeholder presentation:object=\"title\" svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
                      "svg:height=\"3cm\"/>\n"
                      "<presentation:placeholder presentation:object=\"outline\" svg:x=\"1cm\" svg:y=\"5cm\" svg:width=\"20cm\" "
                      "svg:height=\"10cm\"/>\n"
                      "</style:presentation-page-layout>\n</office:styles>\n"
                      "<office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>\n"
                      "<office:body><office:presentation>\n";
    // Each title becomes page1, page2 and so on, with one text:p per line of the title passed
    // through EscapeHtml, and a body frame reading "Body <n>". For example, a two-line title on
    // the second slide gives two title paragraphs and "Body 2".
    for (size_t i = 0; i < titles.size(); ++i) {
        xml += "<draw:page draw:name=\"page" + std::to_string(i + 1) +
               "\" draw:master-page-name=\"Default\" presentation:presentation-page-layout-name=\"AL1T1\">\n";
        xml += "<draw:frame presentation:style-name=\"Default-title\" draw:layer=\"layout\" "
               "presentation:class=\"title\" svg:x=\"1cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
               "svg:height=\"3cm\"><draw:text-box>";
        for (const std::string& line : SplitLines(titles[i]))
            xml += "<text:p>" + EscapeHtml(line) + "</text:p>";
        xml += "</draw:text-box></draw:frame>\n";
        xml += "<draw:frame presentation:style-name=\"Default-outline1\" draw:layer=\"layout\" "
               "presentation:class=\"outline\" svg:x=\"1cm\" svg:y=\"5cm\" svg:width=\"20cm\" "
               "svg:height=\"10cm\"><draw:text-box><text:p>Body " +
               std::to_string(i + 1) + "</text:p></draw:text-box></draw:frame>\n</draw:page>\n";
    }
    xml += "</office:presentation></office:body></office:document>\n";
    const fs::path source = folder / (name + ".fodp");
    File::SaveTextFile(source, xml);
    const fs::path work = folder / (name + "-office");
    // Conversion writes into the <name>-office work folder and is given at most 180 seconds.
    const OfficeConvertResult made = RunOfficeConvert({source, format, work}, std::chrono::seconds(180));
    const fs::path deck = folder / (name + "." + format);
    std::error_code error;
    // Only a successful output is renamed to <name>.<format>. The work folder and the .fodp are
    // removed either way, and a failed rename also makes the result empty.
    if (made.Succeeded())
        fs::rename(made.Output, deck, error);
    fs::remove_all(work);
    fs::remove(source);
    return made.Succeeded() && !error ? deck : fs::path();
}

fs::path LectureDeck(const std::string& extension)
{
    // Only builds the path under SUITE_SOURCE_DIR; whether the file exists is not checked.
    return fs::path(SUITE_SOURCE_DIR) / "lecturecapture" / "tests" / "fixtures" / ("lecture." + extension);
}

void UseBuildProgramFolder()
{
    // Sets the folder for the whole process, so it holds for every later recorder call.
    Recorder::SetRecorderProgramFolder(SUITE_PROGRAM_DIR);
}

fs::path MakeClip(const fs::path& folder, std::string& sError)
{
    const fs::path clip = folder / "clip.ogg";
    // 40 video buffers at 20 a second give 2 s of Theora. The audio branch ends in "m.", which
    // links its Vorbis stream into the same Ogg muxer named m.
    const AsfFixtures::ProgramResult made = AsfFixtures::RunProgram({"gst-launch-1.0",
                                                                     "-q",
                                                                     "videotestsrc",
                                                                     "num-buffers=40",
                                                                     "!",
                                                                     "video/x-raw,width=160,height=120,framerate=20/1",
                                                                     "!",
                                                                     "theoraenc",
                                                                     "!",
                                                                     "oggmux",
                                                                     "name=m",
                                                                     "!",
                                                                     "filesink",
                                                                     "location=" + clip.string(),
                                                                     "audiotestsrc",
                                                                     "num-buffers=90",
                                                                     "!",
                                                                     "audioconvert",
                                                                     "!",
                                                                     "vorbisenc",
                                                                     "!",
                                                                     "m."});
    // Only the exit code is checked. On failure, sError receives the program's output and the path
    // is empty; on success, sError is left untouched.
    if (made.exitCode == 0)
        return clip;
    sError = made.output;
    return {};
}

}  // namespace Tamrovel::Testing
