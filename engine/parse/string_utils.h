#pragma once

#include <string>

// Removes every character with code 32 or less (blanks and control
// characters) from both ends.
std::string TrimBlanks(const std::string& s);
