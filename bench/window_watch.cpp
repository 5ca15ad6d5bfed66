// window-watch [--settle MS] [--timeout MS] COMMAND [ARGS...]: starts COMMAND
// and watches the X display for the window it opens, the same way for any
// program: it polls the top-level windows that were not there before the
// start, takes the largest one that is mapped, and reads its pixels back
// again and again. Prints, in milliseconds from just before the start,
//   mapped M      the window is mapped
//   content C     its pixels first differ from one plain colour
//   painted P     its pixels last changed before they stayed still for the
//                 settle time (default 400 ms): the whole first picture
// and then ends COMMAND. Exits with 1 when no window showed within the time
// limit (default 5000 ms).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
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

// A window may vanish between the query and the read: that is no failure.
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

// The largest mapped window among those that are new.
Window NewMappedWindow(Display* display, const std::set<Window>& before, int& width, int& height) {
    Window best = 0;
    long bestArea = 0;
    for (Window w : TopLevelWindows(display)) {
        if (before.count(w)) continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, w, &a) || a.map_state != IsViewable) continue;
        const long area = static_cast<long>(a.width) * a.height;
        if (area > bestArea) {
            best = w;
            bestArea = area;
            width = a.width;
            height = a.height;
        }
    }
    return best;
}

// A hash of the window's pixels, and whether they are all of one colour.
bool ReadPixels(Display* display, Window w, int width, int height, uint64_t& hash, bool& plain) {
    XImage* image = XGetImage(display, w, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return false;
    hash = 1469598103934665603ull;
    plain = true;
    const unsigned long first = XGetPixel(image, 0, 0);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(image->data) +
                          static_cast<long>(y) * image->bytes_per_line;
        const int bytes = width * image->bits_per_pixel / 8;
        for (int x = 0; x < bytes; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
        if (plain)
            for (int x = 0; x < width; x += 7)
                if (XGetPixel(image, x, y) != first) {
                    plain = false;
                    break;
                }
    }
    XDestroyImage(image);
    return true;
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
    if (!display) {
        std::fprintf(stderr, "window-watch: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::set<Window> before = TopLevelWindows(display);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[i], argv + i);
        _exit(127);
    }
    double mapped = -1, content = -1, painted = -1;
    uint64_t lastHash = 0;
    bool haveHash = false;
    Window window = 0;
    int width = 0, height = 0;
    for (;;) {
        const double now = NowMs();
        if (now - start > timeout) break;
        if (!window) {
            window = NewMappedWindow(display, before, width, height);
            if (window) mapped = NowMs() - start;
        }
        if (window) {
            uint64_t hash = 0;
            bool plain = true;
            if (ReadPixels(display, window, width, height, hash, plain)) {
                const double at = NowMs() - start;
                if (!plain && content < 0) content = at;
                if (!haveHash || hash != lastHash) {
                    lastHash = hash;
                    haveHash = true;
                    if (!plain) painted = at;
                } else if (painted >= 0 && at - painted >= settle) {
                    break;
                }
            } else {
                // The window went: look for the next one.
                window = 0;
            }
        }
        usleep(1000);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (mapped < 0 || painted < 0) {
        std::fprintf(stderr, "window-watch: no window painted within %.0f ms\n", timeout);
        return 1;
    }
    std::printf("mapped %.1f\ncontent %.1f\npainted %.1f\n", mapped, content, painted);
    return 0;
}
