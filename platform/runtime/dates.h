#pragma once

#include <string>

// Today's date in the system's short date format (the locale's).
std::string ShortDateToday();
