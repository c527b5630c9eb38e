#pragma once
// The keystroke-to-screen measure both sides of bench/editor-keys take on their editable page. A
// typist, a program of its own as a keyboard is (bench-editor-keys-typist, BENCH_TYPIST), presses
// letters at a fixed interval into the window that has the keyboard, as a fast typist does, and
// notes when each went (BENCH_TYPIST_OUT); meanwhile the UI thread runs as ever and asks the page
// at each of its frames (requestAnimationFrame: what the frame about to be painted holds) how many
// of them the paragraph at the caret holds. A key counts as shown at the first frame that holds it;
// its keystroke-to-screen time is from its press to then.

#include <string>

class wxWebView;

namespace BenchKeys {

// The setting of the environment variable, or the fallback when it is not set.
std::string Setting(const char* name, const char* fallback = "");

// The whole measure on the page the view shows, once it is loaded: the view's window made the
// active one, a click into the page (the teacher's, which gives it the keyboard), a paragraph "x"
// put first in the body with the caret after its letter (the page in design mode), a second for
// the page to settle (BENCH_SETTLE_MS), then BENCH_KEYS letters at BENCH_INTERVAL_MS followed to
// the screen. The program then prints its report and ends at once (the page is left as typed: no
// question, no save): a line "keys N shown M typed-ms T mean-ms A last-ms L max-ms X" and the
// harness's line "elapsed-us U", U the mean keystroke-to-screen time. Keys not shown thirty seconds
// after the last press count as lost.
void TypeIntoPage(wxWebView* view);

// Prints the report and ends the program at once.
[[noreturn]] void EndWithReport(const std::string& report);

}  // namespace BenchKeys
