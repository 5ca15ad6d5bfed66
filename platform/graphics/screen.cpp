#include "platform/graphics/screen.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

int DepthFromEnvironment() {
    const char* value = std::getenv("LEXIKON_SCREEN_DEPTH");
    if (value == nullptr) return 24;
    int bits = std::atoi(value);
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 15:
        case 16:
        case 24:
        case 32:
            return bits;
        default:
            return 24;
    }
}

int& Depth() {
    static int depth = DepthFromEnvironment();
    return depth;
}

}  // namespace

int ScreenColorDepth() {
    return Depth();
}

void SetScreenColorDepth(int bits) {
    if (bits >= 1 && bits <= 32) Depth() = bits;
}

void ResetScreenColorDepth() {
    Depth() = DepthFromEnvironment();
}

static QScreen* PrimaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::primaryScreen()
               : nullptr;
}

int ScreenWidth() {
    QScreen* screen = PrimaryScreen();
    return screen != nullptr ? screen->geometry().width() : 1024;
}

int ScreenHeight() {
    QScreen* screen = PrimaryScreen();
    return screen != nullptr ? screen->geometry().height() : 768;
}

namespace {

void (*&GuiApplicationMaker())() {
    static void (*maker)() = nullptr;
    return maker;
}

}  // namespace

void SetGuiApplicationMaker(void (*maker)()) {
    GuiApplicationMaker() = maker;
}

void EnsureGuiApplication() {
    if (GuiApplicationMaker() != nullptr)
        GuiApplicationMaker()();
    else
        MakeToolkitApplication();
}

// One application object for drawing and windows alike: a plain GUI
// application made first would keep any window from being built later.
void MakeToolkitApplication() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        // Without a display the program runs headless rather than failing.
        if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr &&
            std::getenv("WAYLAND_DISPLAY") == nullptr)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "lexikon";
        static char* argv[] = {name, nullptr};
        // The font system reads its configuration (some dozens of files) on
        // first use, which comes right after this: it reads them meanwhile,
        // while the application object waits for the display and loads
        // the platform's plugins.
        std::thread fontSetup([] { FcInit(); });
        // Lives until the program ends, outlasting every window and font.
        new QApplication(argc, argv);
        fontSetup.join();
        return;
    }
    if (qobject_cast<QApplication*>(app) == nullptr) {
        std::fprintf(stderr, "windows need a QApplication, but a plain %s was made first\n",
                     app->metaObject()->className());
        std::abort();
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEX_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LEX_ADDRESS_SANITIZER)
// The GUI application made above is never destroyed (fonts may be used until
// the very end), so fontconfig's configuration, and on a real display the
// X platform's D-Bus buffers, are still held at exit; no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif
