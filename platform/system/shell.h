#pragma once

#include <string>
#include <vector>

// The desktop's handlers and other programs. Nothing here goes through a
// shell: a program gets its arguments as a list, so no text inside one can
// change what runs. None of these waits for what it started.

// Opens a URL (mailto:, http:, file:) with the desktop's handler for it.
bool ShellOpenURL(const std::string& url);
// Opens a local file with the desktop's handler for its type; the file is the
// handler's one argument.
bool ShellOpenFile(const std::string& fileName);
// Starts the program with exactly these arguments.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
// Plays a WAV file asynchronously with the system's sound player; false when
// there is none.
bool PlaySoundFile(const std::string& fileName);
