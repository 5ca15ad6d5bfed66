#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

// ctest runs every test in a process of its own, many at once: a scratch
// file's name carries the process id so parallel tests never share one.
inline std::string UniqueTempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("lex-" + std::to_string(getpid()) + "-" + name))
        .string();
}
