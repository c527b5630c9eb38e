// bench-window-wait PID PATTERN [SECONDS]: waits until a visible window of the process carries a
// title matching the extended regular expression (all three at once), woken by the display's
// events (windows made, mapped, renamed) rather than by polls, so that its own work does not
// weigh on the times measured. Exit status 0 when the window shows, 1 when the time runs out or
// the process ends first, 2 on a wrong call.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <regex.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const long kWatched = SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask;

struct Connection {
    Display* display;
    Atom pid;
    Atom name;
    Atom utf8;
};

// Windows vanish while they are looked at: their errors are no failure of the wait.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Follows the window and every window under it for new windows, maps and renames.
void Watch(const Connection& x, Window window)
{
    XSelectInput(x.display, window, kWatched);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x.display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
        Watch(x, children[i]);
    if (children)
        XFree(children);
}

bool PropertyText(const Connection& x, Window window, Atom property, Atom type, std::string& text)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display, window, property, 0, 4096, False, type, &actual, &format, &items, &after, &data) !=
            Success ||
        !data)
        return false;
    const bool found = actual != None && format == 8;
    if (found)
        text.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
    return found;
}

bool IsOfProcess(const Connection& x, Window window, long pid)
{
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display, window, x.pid, 0, 1, False, XA_CARDINAL, &actual, &format, &items, &after,
                           &data) != Success ||
        !data)
        return false;
    const bool ours = format == 32 && items == 1 && *reinterpret_cast<const long*>(data) == pid;
    XFree(data);
    return ours;
}

// A visible window of the process whose title matches.
bool IsWanted(const Connection& x, Window window, long pid, const regex_t& pattern)
{
    if (!IsOfProcess(x, window, pid))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x.display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    std::string title;
    if (!PropertyText(x, window, x.name, x.utf8, title) && !PropertyText(x, window, XA_WM_NAME, AnyPropertyType, title))
        return false;
    return regexec(&pattern, title.c_str(), 0, nullptr, 0) == 0;
}

// Notes the windows of the process under the window, and whether one of them is the one waited for.
bool Search(const Connection& x, Window window, long pid, const regex_t& pattern, std::set<Window>& ours)
{
    if (IsOfProcess(x, window, pid)) {
        ours.insert(window);
        if (IsWanted(x, window, pid, pattern))
            return true;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x.display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = Search(x, children[i], pid, pattern, ours);
    if (children)
        XFree(children);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PID PATTERN [SECONDS]\n", argv[0]);
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    const double seconds = argc == 4 ? std::strtod(argv[3], nullptr) : 30.0;
    regex_t pattern;
    if (pid <= 0 || regcomp(&pattern, argv[2], REG_EXTENDED | REG_NOSUB) != 0) {
        std::fprintf(stderr, "%s: wrong process id or pattern\n", argv[0]);
        return 2;
    }
    Connection x{XOpenDisplay(nullptr), 0, 0, 0};
    if (!x.display) {
        std::fprintf(stderr, "%s: no display\n", argv[0]);
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    x.pid = XInternAtom(x.display, "_NET_WM_PID", False);
    x.name = XInternAtom(x.display, "_NET_WM_NAME", False);
    x.utf8 = XInternAtom(x.display, "UTF8_STRING", False);
    const Window root = DefaultRootWindow(x.display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);

    // Watching comes before looking, so that no change falls between the two.
    XGrabServer(x.display);
    Watch(x, root);
    XUngrabServer(x.display);
    std::set<Window> ours;
    bool found = Search(x, root, pid, pattern, ours);
    while (!found) {
        if (std::chrono::steady_clock::now() >= end || (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
            break;
        if (XPending(x.display) == 0) {
            // The process's end sends no event: it is looked for every tenth of a second.
            pollfd wait{ConnectionNumber(x.display), POLLIN, 0};
            poll(&wait, 1, 100);
            if (XPending(x.display) == 0)
                continue;
        }
        while (XPending(x.display) > 0) {
            XEvent event;
            XNextEvent(x.display, &event);
            Window changed = None;
            if (event.type == CreateNotify) {
                changed = event.xcreatewindow.window;
                Watch(x, changed);
            } else if (event.type == ReparentNotify) {
                changed = event.xreparent.window;
                Watch(x, changed);
            } else if (event.type == MapNotify) {
                changed = event.xmap.window;
            } else if (event.type == PropertyNotify && event.xproperty.atom == x.pid) {
                changed = event.xproperty.window;
            }
            if (changed != None && IsOfProcess(x, changed, pid))
                ours.insert(changed);
        }
        // The process's windows are looked at again after each batch of changes: a window becomes
        // visible when a window above it is mapped, and a title may come before either.
        for (const Window window : ours)
            found = found || IsWanted(x, window, pid, pattern);
    }
    XCloseDisplay(x.display);
    regfree(&pattern);
    return found ? 0 : 1;
}
