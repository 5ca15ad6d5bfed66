// window-watch [--settle MS] [--timeout MS] COMMAND [ARGS...]: starts COMMAND
// and watches the X display for the window it opens, the same way for any
// program: it listens for the first top-level window that was not there
// before and is mapped, and follows every change of that window's pixels
// through the X server's damage reports (no reading back while it runs, so
// the watcher takes no time from the program or the server). Prints, in
// milliseconds from just before the start,
//   mapped M      the window is mapped
//   first F       its pixels first change
//   painted P     its pixels last changed before they stayed still for the
//                 settle time (default 400 ms), and are not all of one
//                 colour: the whole first picture is on the screen
//   started S     the start in the wall clock's microseconds (also given to
//                 COMMAND as WINDOW_WATCH_START_US)
// and then ends COMMAND. Exits with 1 when no window was painted within the
// time limit (default 5000 ms).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// A window may vanish while it is looked at: that is no failure.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

std::set<Window> TopLevelWindows(Display* display) {
    std::set<Window> result;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        result.insert(children, children + count);
        XFree(children);
    }
    return result;
}

// Whether the window shows more than one colour.
bool HasContent(Display* display, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w, &a)) return false;
    XImage* image = XGetImage(display, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool content = false;
    for (int y = 0; y < a.height && !content; y += 3)
        for (int x = 0; x < a.width && !content; x += 3) content = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return content;
}

}  // namespace

int main(int argc, char** argv) {
    double settle = 400, timeout = 5000;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
        if (std::strcmp(argv[i], "--settle") == 0)
            settle = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = std::atof(argv[i + 1]);
        else
            break;
    }
    if (i >= argc) {
        std::fprintf(stderr,
                     "usage: window-watch [--settle MS] [--timeout MS] COMMAND [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "window-watch: no X display with the DAMAGE extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const std::set<Window> before = TopLevelWindows(display);
    XSync(display, False);

    const double start = NowMs();
    // The start in the wall clock's microseconds, for a program that reports
    // its own steps against it (in its environment, and printed).
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const std::string startUs = std::to_string(wall.tv_sec * 1000000ll + wall.tv_nsec / 1000);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("WINDOW_WATCH_START_US", startUs.c_str(), 1);
        execvp(argv[i], argv + i);
        _exit(127);
    }
    double mapped = -1, first = -1, painted = -1;
    Window window = 0;
    Damage damage = 0;
    bool done = false;
    while (!done) {
        const double now = NowMs();
        if (now - start > timeout) break;
        if (!XPending(display)) {
            // Still for the settle time: the picture is complete when it
            // shows anything.
            if (painted >= 0 && now - start - painted >= settle) {
                if (HasContent(display, window)) break;
                painted = -1;
            }
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const double at = NowMs() - start;
        if (event.type == MapNotify && !window && !before.count(event.xmap.window)) {
            XWindowAttributes a{};
            // Only a window of some size: not a tool tip or a helper.
            if (XGetWindowAttributes(display, event.xmap.window, &a) && a.width >= 200 &&
                a.height >= 200) {
                window = event.xmap.window;
                mapped = at;
                damage = XDamageCreate(display, window, XDamageReportNonEmpty);
            }
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (d.drawable == window) {
                if (first < 0) first = at;
                painted = at;
            }
            XDamageSubtract(display, d.damage, None, None);
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            done = true;
        }
    }
    if (damage) XDamageDestroy(display, damage);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (mapped < 0 || painted < 0) {
        std::fprintf(stderr, "window-watch: no window painted within %.0f ms\n", timeout);
        return 1;
    }
    std::printf("mapped %.1f\nfirst %.1f\npainted %.1f\nstarted %s\n", mapped, first, painted,
                startUs.c_str());
    return 0;
}
