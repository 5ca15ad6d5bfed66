#pragma once

#include <string>

#include "platform/windowing/messages.h"

// One running instance per user: a running program is found by the class
// name of its main window, through a local socket named after that class name
// and the user (and the environment variable LEXIKON_INSTANCE_SCOPE when set,
// which keeps test runs apart from a viewer in use). The name lives in the
// abstract socket namespace: it is free again the moment its program ends,
// however it ends, and only one program can hold it. Both ends check that the
// other belongs to the same user.

// Asks a running instance to close its window (it posts itself WM_CLOSE) and
// waits until it has given up its name (a few seconds at most, for one that
// is still starting or busy), not until its window has gone; answers whether
// one was there.
bool CloseRunningInstance(const std::string& windowClassName);

// Makes this program the one that a later start finds: a request that
// arrives posts WM_CLOSE to window. A program that took the name in the
// meantime (one started at nearly the same moment) is asked to close first.
// Once only; later calls change the window.
void ListenAsRunningInstance(const std::string& windowClassName, HWND window);

// Whether a program holds the name and takes connections on it, for tests.
bool RunningInstanceListens(const std::string& windowClassName);
