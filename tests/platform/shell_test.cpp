#include "platform/system/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/windowing/application.h"
#include "test_temp.h"

namespace {

// Each argument reaches the program as it is: no shell reads it.
TEST(Shell, AProgramGetsItsArgumentsVerbatim) {
    TApplication::Initialize();
    const std::string dir = UniqueTempPath("shell-args");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string odd = dir + "/a b;touch injected $(id) `id`";
    ASSERT_TRUE(StartProgram("/usr/bin/touch", {odd}));
    // The program runs beside the test, so its file is awaited for about two seconds at most.
    for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(odd));
    // A shell would have split the argument at the semicolon and created this file.
    EXPECT_FALSE(std::filesystem::exists("injected"));
    std::filesystem::remove_all(dir);
}

TEST(Shell, AProgramThatIsNotThereDoesNotStart) {
    TApplication::Initialize();
    EXPECT_FALSE(StartProgram("/nonexistent/program", {}));
}

}  // namespace
