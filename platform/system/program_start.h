#pragma once

#include <string>
#include <vector>

// Starts another process of this program with the arguments, as a list (never
// through a shell, so no argument can change what runs), and goes on without
// waiting for it. Answers whether it started.
bool StartThisProgram(const std::vector<std::string>& arguments);
