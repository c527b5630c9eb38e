/*
 * Drives the keystroke-to-screen measure in two phases. CPreparation walks through window
 * activation, a click, caret placement and settling on a wx timer. MeasureKeystrokes then starts
 * the typist process and polls the page through WebKit's asynchronous JavaScript calls until every
 * key has shown or the deadline passes. A single heap-allocated Run carries the state through the
 * GLib callbacks; Finish deletes it and hands the report to done. TreeCpuMs reads /proc to charge
 * CPU time to this process and its direct children.
 */
#include "KeyTiming.h"

#include "desktop/ChildProcess.h"

#include <webkit2/webkit2.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace BenchKeys {

namespace {

using Clock = std::chrono::steady_clock;
// Both scripts run in this one named world, so window.benchParagraph, set by the caret script, is
// visible to the count script.
constexpr const char* kWorld = "bench-editor-keys";

// The caret is collapsed right after the "x", so typed letters append to that paragraph; the
// returned true tells the caller it was placed.
const char* const kCaretScript = R"JS(
document.designMode = 'on';
const p = document.createElement('p');
p.textContent = 'x';
document.body.insertBefore(p, document.body.firstChild);
window.benchParagraph = p;
const r = document.createRange();
r.setStart(p.firstChild, 1);
r.collapse(true);
const s = getSelection();
s.removeAllRanges();
s.addRange(r);
return true;
)JS";

// Waiting for the next animation frame makes the count what that frame holds; the leading "x" is
// subtracted, so "xabc" gives 3, and a missing paragraph gives -1.
const char* const kCountScript = R"JS(
await new Promise(done => requestAnimationFrame(() => done()));
const p = window.benchParagraph;
return p ? p.textContent.length - 1 : -1;
)JS";

// The CPU time of this program and of the programs it started (the engine's web process), in ms.
double TreeCpuMs()
{
    const pid_t self = getpid();
    double ticks = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(entry.path() / "stat");
        std::string line;
        // Entries without a readable stat line, such as plain files in /proc, are skipped; parsing
        // starts after the last ')' because the process name may hold spaces or parentheses.
        if (!std::getline(in, line) || line.rfind(')') == std::string::npos)
            continue;
        // After the name: state, ppid, then utime and stime as the 12th and 13th fields.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string state;
        long long ppid = 0, skip = 0, utime = 0, stime = 0;
        fields >> state >> ppid;
        // These are the nine fields between ppid and utime.
        for (int i = 0; i < 9; ++i)
            fields >> skip;
        fields >> utime >> stime;
        const long long pid = std::atoll(entry.path().filename().c_str());
        // Only this process and its direct children are counted, not deeper descendants.
        if (pid == self || ppid == self)
            ticks += static_cast<double>(utime + stime);
    }
    // Clock ticks become milliseconds: 250 ticks at 100 ticks a second give 2,500 ms.
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// shown[k] holds the frame time of key k and seen counts the keys shown so far; typistOut is the
// file the press times are read from.
struct Run {
    WebKitWebView* view = nullptr;
    int count = 0;
    std::chrono::milliseconds interval{};
    std::function<void(const std::string&)> done;
    std::vector<Clock::time_point> shown;
    int seen = 0;
    Clock::time_point deadline;
    Tamrovel::CChildProcess typist;
    std::string typistOut;
    double cpuAtStart = 0;
};

// The times the typist pressed its keys.
std::vector<Clock::time_point> SentTimes(Run* run)
{
    int code = -1;
    // This waits up to thirty seconds for the typist and ignores its exit code; each line is a
    // steady_clock count in nanoseconds, read back as a time point of the same clock.
    run->typist.Wait(std::chrono::seconds(30), code);
    std::vector<Clock::time_point> sent;
    std::ifstream in(run->typistOut);
    for (long long ns = 0; in >> ns;)
        sent.emplace_back(std::chrono::nanoseconds(ns));
    return sent;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Finish(Run* run)
{
    const std::vector<Clock::time_point> sent = SentTimes(run);
    // If the press count differs from the requested count, the report gives only the counts and no
    // latencies.
    if (static_cast<int>(sent.size()) != run->count) {
        run->done("the typist pressed " + std::to_string(sent.size()) + " keys, not " + std::to_string(run->count) +
                  "; the page showed " + std::to_string(run->seen) + "\n");
        delete run;
        return;
    }
    double sum = 0, worst = 0, last = 0;
    for (int k = 0; k < run->seen; ++k) {
        // Key k's latency is its frame time minus its press time, clamped at zero: pressed at 100
        // ms and shown at 116 ms gives 16. Keys never shown are left out of the mean.
        const double latency = std::max(0.0, Ms(run->shown[static_cast<size_t>(k)] - sent[static_cast<size_t>(k)]));
        sum += latency;
        worst = std::max(worst, latency);
        last = latency;
    }
    const double mean = run->seen > 0 ? sum / run->seen : 0;
    // The CPU time includes the polling and is divided by all keys requested.
    const double cpuPerKey = (TreeCpuMs() - run->cpuAtStart) / run->count;
    char report[256];
    std::snprintf(report, sizeof report,
                  "keys %d shown %d typed-ms %.0f mean-ms %.1f last-ms %.1f max-ms %.1f cpu-ms-a-key %.1f\n"
                  "elapsed-us %.0f\n",
                  run->count, run->seen, Ms(sent.back() - sent.front()), mean, last, worst, cpuPerKey, mean * 1000);
    // done is moved out first because run owns it and is deleted before the call.
    auto done = std::move(run->done);
    delete run;
    done(report);
}

void Poll(Run* run);

void OnCount(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* run = static_cast<Run*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const Clock::time_point now = Clock::now();
    // A failed call or a non-number result gives -1, which marks no new key as shown.
    const int n = value && jsc_value_is_number(value) ? jsc_value_to_int32(value) : -1;
    if (value)
        g_object_unref(value);
    if (error)
        g_error_free(error);
    // Every key newly counted gets this same frame time; the bound of count ignores letters beyond
    // those pressed.
    for (; run->seen < std::min(n, run->count); ++run->seen)
        run->shown[static_cast<size_t>(run->seen)] = now;
    // Only one poll is ever in flight: the next starts only from this callback, until all keys are
    // shown or the deadline passes.
    if (run->seen >= run->count || now > run->deadline) {
        Finish(run);
        return;
    }
    Poll(run);
}

void Poll(Run* run)
{
    webkit_web_view_call_async_javascript_function(run->view, kCountScript, -1, nullptr, kWorld, nullptr, nullptr,
                                                   OnCount, run);
}

void PutCaretInNewParagraph(WebKitWebView* view, std::function<void(bool)> done)
{
    // The callback is copied to the heap to pass it as gpointer; the unique_ptr in the completion
    // frees it.
    auto* held = new std::function<void(bool)>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        view, kCaretScript, -1, nullptr, kWorld, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::function<void(bool)>> callback(static_cast<std::function<void(bool)>*>(data));
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result,
                                                                                    nullptr);
            // A failed call or a falsy result means the caret was not placed.
            const bool placed = value && jsc_value_to_boolean(value);
            if (value)
                g_object_unref(value);
            (*callback)(placed);
        },
        held);
}

void MeasureKeystrokes(WebKitWebView* view, int count, std::chrono::milliseconds interval,
                       std::function<void(const std::string&)> done)
{
    auto* run = new Run;
    run->view = view;
    run->count = count;
    run->interval = interval;
    run->done = std::move(done);
    run->shown.resize(static_cast<size_t>(count));
    run->typistOut = BenchKeys::Setting("BENCH_TYPIST_OUT");
    // The deadline is the typing time plus thirty seconds: 200 keys at 15 ms give 3 s + 30 s = 33
    // s.
    run->deadline = Clock::now() + count * interval + std::chrono::seconds(30);
    run->cpuAtStart = TreeCpuMs();
    // The typist gets the count and the interval in milliseconds; typistOut, the file SentTimes
    // reads later, is passed with it.
    if (!run->typist.Start({BenchKeys::Setting("BENCH_TYPIST"), std::to_string(count), std::to_string(interval.count())},
                           run->typistOut)) {
        delete run;
        // EndWithReport never returns, so Poll is never reached with the deleted run.
        EndWithReport("the typist did not start\n");
    }
    Poll(run);
}

// The steps before the typing, each on a tick of its own once the one before is done.
class CPreparation {
public:
    explicit CPreparation(wxWebView* view) : m_pView(view)
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
        // This ticks every 50 ms until step 0 succeeds.
        m_timer.Start(50);
    }

private:
    void Step()
    {
        auto* native = static_cast<WebKitWebView*>(m_pView->GetNativeBackend());
        switch (m_nStep) {
        case 0: {
            auto* top = static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(m_pView));
            top->Raise();
            // The step stays at 0 and retries on the next tick until the window is active.
            if (!top->IsActive())
                return;
            wxUIActionSimulator mouse;
            // The click goes to the view's centre: a view at (100, 50) of size 1100 × 800 is
            // clicked at (650, 450).
            mouse.MouseMove(m_pView->GetScreenRect().GetPosition() + m_pView->GetSize() / 2);
            mouse.MouseClick();
            m_nStep = 1;
            // StartOnce replaces the repeating 50 ms ticks with a single tick 500 ms later.
            m_timer.StartOnce(500);
            return;
        }
        case 1:
            // No timer runs while the script is pending; the callback schedules the next step
            // after the settle time, 1000 ms by default.
            PutCaretInNewParagraph(native, [this](bool placed) {
                if (!placed)
                    EndWithReport("no caret in the page\n");
                m_nStep = 2;
                m_timer.StartOnce(std::stoi(Setting("BENCH_SETTLE_MS", "1000")));
            });
            return;
        default:
            // The defaults are 200 keys at 15 ms, with EndWithReport receiving the final report.
            MeasureKeystrokes(native, std::stoi(Setting("BENCH_KEYS", "200")),
                              std::chrono::milliseconds(std::stoi(Setting("BENCH_INTERVAL_MS", "15"))), EndWithReport);
            return;
        }
    }

    wxWebView* m_pView;
    wxTimer m_timer;
    int m_nStep = 0;
};

}  // namespace

std::string Setting(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset and gives the fallback.
    return value && *value ? value : fallback;
}

void TypeIntoPage(wxWebView* view)
{
    // The preparation stays on the heap for the rest of the program, its timer driving each step.
    new CPreparation(view);
}

void EndWithReport(const std::string& report)
{
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
    // _exit skips destructors and exit handlers, so stdout is flushed by hand first to get the
    // report out.
    _exit(0);
}

}  // namespace BenchKeys
