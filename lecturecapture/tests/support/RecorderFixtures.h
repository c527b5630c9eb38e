#pragma once
// Slide sources for the recorder's tests: saved slide shows written directly (fast) and real
// decks that LibreOffice makes from a flat .odp in the test.

#include <filesystem>
#include <string>
#include <vector>

namespace Tamrovel::Testing {

// A small PNG of 8 x 6 pixels.
std::string TinyPng();
// "<folder>/<name>.htm" with its ".files" slide show of one picture per title.
std::filesystem::path MakeSavedShow(const std::filesystem::path& folder, const std::string& name,
                                    const std::vector<std::string>& titles);
// "<folder>/<name>.<format>" made by LibreOffice from a presentation with one slide per title;
// empty when LibreOffice failed.
std::filesystem::path MakeDeck(const std::filesystem::path& folder, const std::string& name,
                               const std::vector<std::string>& titles, const std::string& format = "ppt");
// "<folder>/clip.ogg": 2 s of video (40 pictures at 20 a second) and about 2 s of sound, made by
// gst-launch-1.0; empty with GStreamer's output in sError when that failed.
std::filesystem::path MakeClip(const std::filesystem::path& folder, std::string& sError);
// lecture.<extension> of the fixtures, "pptx" or "ppt", as LibreOffice writes it (made from
// lecture.fodp beside it with soffice --headless --convert-to pptx, and ppt): four slides, the
// second hidden, so that the show has three, titled as kLectureTitles says; the third title holds
// 𠮷 (U+20BB7), which CP936 cannot hold.
std::filesystem::path LectureDeck(const std::string& extension);
inline const std::vector<std::string> kLectureTitles = {"第一张：线性表", "第二张：栈和队列", "第三张：含𠮷字的二叉树"};
// Points the recorder at the build's program folder (ScriptTidy, AsfStamp, Template).
void UseBuildProgramFolder();

}  // namespace Tamrovel::Testing
