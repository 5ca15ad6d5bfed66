// Input as a person gives it on an X display: xdotool asks the X server
// (through its test extension) to move the pointer, press buttons and keys,
// and the server delivers them to whatever window lies under the pointer or
// has the focus, through every grab and modality, as it would a person's.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/graphics/region.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls.h"

namespace x_input {

// Handles the program's messages for about ms milliseconds.
inline void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Handles the program's messages until condition holds (true) or ms
// milliseconds have passed (false).
template <typename Condition>
bool PumpUntil(Condition condition, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the program argv names (found on the PATH) while this program
// handles its messages: every 10 ms up to `tries` times, then, once it has
// ended, for `settleMs` more so that the input it gave has arrived. A
// program still running then is ended. Answers whether it succeeded.
inline bool RunPumping(const std::vector<std::string>& args, int tries, int settleMs) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    for (int i = 0; i < tries; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) {
            Pump(settleMs);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        Pump(10);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return false;
}

// Runs xdotool with these arguments (no shell), handling the program's
// messages meanwhile and for a while after, so that the input has arrived.
inline bool Xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunPumping(argv, 500, 120);
}

// The script line that moves the pointer to the point (x, y) of the screen,
// or of the control's client area.
inline std::string MoveCommand(const TPoint& screen) {
    return "xdotool mousemove " + std::to_string(screen.X) + " " + std::to_string(screen.Y) + "; ";
}
inline std::string MoveCommand(TControl* control, int x, int y) {
    return MoveCommand(control->ClientToScreen(Point(x, y)));
}

// The pointer to (x, y) of the control.
inline bool MoveTo(TControl* control, int x, int y) {
    const TPoint p = control->ClientToScreen(Point(x, y));
    return Xdotool({"mousemove", std::to_string(p.X), std::to_string(p.Y)});
}
// The pointer to (x, y) of the control, then a click of the left button.
inline bool ClickAt(TControl* control, int x, int y) {
    return MoveTo(control, x, y) && Xdotool({"click", "1"});
}
inline bool ClickCentre(TControl* control) {
    return ClickAt(control, control->Width() / 2, control->Height() / 2);
}
// Keys in xdotool's names: "space", "Return", "Escape", "Down", "alt+Down".
inline bool Key(const std::string& keys) {
    return Xdotool({"key", keys});
}
inline bool Type(const std::string& text) {
    return Xdotool({"type", "--delay", "20", text});
}

// Runs a shell script of input (xdotool, sleeps, screenshots) while the
// program handles its messages: a modal dialog the script opens runs its
// own loop inside, and the script goes on giving input to it. Answers
// whether the script succeeded.
inline bool Script(const std::string& script) {
    return RunPumping({"sh", "-c", script}, 3000, 150);
}

}  // namespace x_input
