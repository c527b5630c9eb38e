// bench-editor-keys-typist COUNT INTERVAL_MS: a fast typist for bench/editor-keys, a program of its
// own as a keyboard is: presses COUNT lowercase letters (a to z, again and again) through XTest
// into the window that has the keyboard, one each INTERVAL_MS after the first, and prints for each
// the time it went to the display (CLOCK_MONOTONIC, in nanoseconds), one a line.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int count = std::atoi(argv[1]);
    const std::chrono::milliseconds interval(std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor))
        return 1;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const char letter[2] = {static_cast<char>('a' + i % 26), 0};
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(letter));
        std::this_thread::sleep_until(start + i * interval);
        XTestFakeKeyEvent(display, code, True, 0);
        XTestFakeKeyEvent(display, code, False, 0);
        XFlush(display);
        std::printf("%lld\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                         std::chrono::steady_clock::now().time_since_epoch())
                                                         .count()));
    }
    XCloseDisplay(display);
    return 0;
}
