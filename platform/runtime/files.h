#pragma once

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
