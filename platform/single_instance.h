#pragma once

#include <string>

#include "messages.h"

// One running instance per user: a running program is found by the class
// name of its main window, through a local socket that only the same user
// can reach, named after that class name and the user (and the environment
// variable LEXIKON_INSTANCE_SCOPE when set, which keeps test runs apart from
// a viewer in use).

// Asks a running instance to close its window (it posts itself WM_CLOSE) and
// goes on without waiting for it to go; answers whether one was there.
bool CloseRunningInstance(const std::string& windowClassName);

// Makes this program the one that a later start finds: a request that
// arrives posts WM_CLOSE to window. Once only; later calls change the window.
void ListenAsRunningInstance(const std::string& windowClassName, HWND window);

// The socket's name (a path), for tests.
std::string RunningInstanceName(const std::string& windowClassName);
