#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "program_process.h"
#include "test_temp.h"

namespace {

using namespace std::chrono_literals;

// Real starts of the program, headless, in a scope of their own so that a
// viewer in use is left alone.
class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(LexikonProgram())) GTEST_SKIP() << "the program is not built";
        setenv("LEXIKON_INSTANCE_SCOPE", ("test-" + std::to_string(getpid())).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        socket = RunningInstanceName("TBrovaneHTTPFormAugust1999");
        folder = UniqueTempPath("single-instance-lexicon");
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/index.idx") << "Aal,aal.htm\r\n";
        std::ofstream(folder + "/aal.htm") << "<h1>Aal</h1>";
    }
    void TearDown() override {
        for (pid_t p : started) StopProgram(p);
        unsetenv("LEXIKON_INSTANCE_SCOPE");
        std::filesystem::remove_all(folder);
    }
    pid_t Start(std::vector<std::string> arguments) {
        const pid_t p = StartProgram(arguments);
        started.push_back(p);
        return p;
    }
    bool Listening() const { return std::filesystem::exists(socket); }

    std::string socket, folder;
    std::vector<pid_t> started;
};

TEST_F(SingleInstance, ASecondStartClosesTheFirstAndGoesOn) {
    const pid_t first = Start({folder, "Aal"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, 10s));

    const pid_t second = Start({folder});
    // The first window closes and its program ends normally.
    EXPECT_EQ(WaitForExit(first, 10s), 0);
    // The second runs on and is the one a third start finds.
    EXPECT_EQ(WaitForExit(second, 300ms), -1);
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, 10s));
    const pid_t third = Start({folder});
    EXPECT_EQ(WaitForExit(second, 10s), 0);
    EXPECT_EQ(WaitForExit(third, 300ms), -1);
}

TEST_F(SingleInstance, AWindowForALinkClosesNoOtherWindow) {
    const pid_t viewer = Start({folder});
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, 10s));
    const pid_t link = Start({"file://" + folder + "/aal.htm"});
    EXPECT_EQ(WaitForExit(viewer, 1500ms), -1);
    EXPECT_EQ(WaitForExit(link, 10ms), -1);
}

TEST_F(SingleInstance, AStartWithoutARunningOneFindsNothingToClose) {
    EXPECT_FALSE(CloseRunningInstance("TBrovaneHTTPFormAugust1999"));
}

}  // namespace
