#pragma once

#include <cstdint>
#include <functional>

// Window messages between the program's own windows. A window handle names a
// control without pointing at it: a message posted to a control that has gone
// meanwhile finds no one and is dropped. Posted messages are delivered in the
// order they were posted, from the application's message loop (or
// Application->ProcessMessages), to the control's WndProc.

struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_USER = 0x0400;

// Queues the message for the window; false for a handle that names no window.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Delivers the message at once and answers its Result; 0 for a handle that names no window.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether the handle still names a window.
bool IsWindow(HWND window);

class TComponent;

// A window of its own for a component that is no control: it only receives
// messages, handed to Method inside Owner (so a busy owner's release waits, and
// exceptions go to the application as from any handler). The handle stays
// valid until DeallocateHWnd; messages posted to it after that are dropped.
using TWndMethod = std::function<void(TMessage& Message)>;
HWND AllocateHWnd(TComponent* Owner, TWndMethod Method);
void DeallocateHWnd(HWND window);
