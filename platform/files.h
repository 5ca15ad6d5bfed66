#pragma once

#include <string>

// File helpers on POSIX paths.

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dirName);
bool DeleteFile(const std::string& fileName);
bool ForceDirectories(const std::string& dirName);

// Lexicons are often written on Windows, where names ignore case: when a path
// does not exist under its exact name, look for a case-insensitive match one
// component at a time. Answers the path found, or the name unchanged.
std::string ResolveFileName(const std::string& fileName);

// Path pieces, split at the last "/": the folder keeps its trailing "/".
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// The extension with its ".", or empty.
std::string ExtractFileExt(const std::string& fileName);
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// An absolute path, relative names taken from the current folder, "." and ".." folded.
std::string ExpandFileName(const std::string& fileName);
std::string IncludeTrailingPathDelimiter(const std::string& path);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& dir);
// The folder of the running program, with a trailing "/".
std::string ProgramDir();
