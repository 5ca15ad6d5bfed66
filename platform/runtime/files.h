#pragma once

#include <cstdint>
#include <string>

// File helpers on POSIX paths.

// These find their file or folder the way ResolveFileName does. FileExists is
// false for a folder.
bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);
bool DeleteFile(const std::string& fileName);
// Creates the folder and every missing folder above it; true when it exists afterwards.
bool ForceDirectories(const std::string& dirName);

// Lexicons are often written on Windows, where names ignore case: when a path
// does not exist under its exact name, look for a case-insensitive match one
// component at a time. Answers the path found. When there is none, the folders
// that do exist under another case are still replaced and the rest is kept as
// written, so that a new file goes beside them. Names compare as Unicode, so an
// ANSI name from a document also finds its file stored under a UTF-8 name.
std::string ResolveFileName(const std::string& fileName);

// Why OpenRegularFile failed.
enum class TOpenFailure { None, CannotOpen, NotRegular };
// Opens a file for reading the way every file the program reads on its own is
// opened: found as ResolveFileName finds it, without waiting (the open of a
// FIFO without a writer would block for ever) and only when it is a regular
// file, checked on what was opened rather than on a name that may change. A
// FIFO, a device or a folder is refused. Answers the descriptor (close on
// exec, blocking reads) and the size it had when opened in size, or -1 with
// the reason in why.
int OpenRegularFile(const std::string& fileName, TOpenFailure* why = nullptr,
                    int64_t* size = nullptr);

// Path pieces, split at the last "/": the folder keeps its trailing "/".
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// The extension with its ".", or empty.
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// An absolute path, relative names taken from the current folder, "." and ".." folded.
std::string ExpandFileName(const std::string& fileName);
// Appends "/" when missing; an empty path (the current folder) stays empty.
std::string IncludeTrailingPathDelimiter(const std::string& path);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);
// The folder of the running program, with a trailing "/".
std::string ProgramDir();
