#pragma once

#include <gtest/gtest.h>

#include "platform/graphics/printer.h"

// A test printer of 150 dpi on A4 with bands of 25 pixels, installed for
// the test and taken away after it.
class TestPrinterScope {
  public:
    explicit TestPrinterScope(std::vector<TTestPrinterSpec> printers = {TTestPrinterSpec{}}) {
        UseTestPrinters(printers);
        PrintedJobs().clear();
    }
    ~TestPrinterScope() {
        RestoreSystemPrinters();
        PrintedJobs().clear();
    }
};

inline std::vector<std::string> Calls(std::initializer_list<const char*> calls) {
    return {calls.begin(), calls.end()};
}
