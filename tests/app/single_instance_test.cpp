#include "platform/system/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "program_process.h"
#include "test_temp.h"

namespace {

using namespace std::chrono_literals;

// A loaded machine (a sanitizer build, many tests at once) can take seconds
// to start the program: every wait for something that must happen allows
// this long, and ends as soon as it happens.
constexpr auto kPatience = 30s;

// Real starts of the program, headless, in a scope of their own so that a
// viewer in use is left alone.
class SingleInstance : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(LexikonProgram())) GTEST_SKIP() << "the program is not built";
        setenv("LEXIKON_INSTANCE_SCOPE", ("test-" + std::to_string(getpid())).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    static bool Listening() { return RunningInstanceListens("TBrovaneHTTPFormAugust1999"); }

    std::string folder;
    std::vector<pid_t> started;
};

TEST_F(SingleInstance, ASecondStartClosesTheFirstAndGoesOn) {
    const pid_t first = Start({folder, "Aal"});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, kPatience));

    const pid_t second = Start({folder});
    // The first window closes and its program ends normally.
    EXPECT_EQ(WaitForExit(first, kPatience), 0);
    // The second runs on and is the one a third start finds.
    EXPECT_EQ(WaitForExit(second, 300ms), -1);
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, kPatience));
    const pid_t third = Start({folder});
    EXPECT_EQ(WaitForExit(second, kPatience), 0);
    EXPECT_EQ(WaitForExit(third, 300ms), -1);
}

// Two starts before either has its window: one gives way to the other, and
// the one left is the one a third start closes.
TEST_F(SingleInstance, TwoStartsAtOnceLeaveOne) {
    const pid_t a = Start({folder});
    const pid_t b = Start({folder});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int aStatus = -1, bStatus = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (aStatus == -1) aStatus = WaitForExit(a, 0ms);
            if (bStatus == -1) bStatus = WaitForExit(b, 0ms);
            return aStatus != -1 || bStatus != -1;
        },
        kPatience));
    const pid_t left = aStatus == -1 ? a : b;
    EXPECT_EQ(aStatus == -1 ? bStatus : aStatus, 0);
    EXPECT_EQ(WaitForExit(left, 300ms), -1);
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, kPatience));
    const pid_t third = Start({folder});
    EXPECT_EQ(WaitForExit(left, kPatience), 0);
    EXPECT_EQ(WaitForExit(third, 300ms), -1);
}

// A program that was killed leaves nothing behind that a later start could
// take for a running one.
TEST_F(SingleInstance, AKilledOneLeavesNoNameBehind) {
    const pid_t killed = StartProgram({folder});
    ASSERT_GT(killed, 0);
    const bool listened = WaitUntil([&] { return Listening(); }, kPatience);
    kill(killed, SIGKILL);
    ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
    ASSERT_TRUE(listened);
    EXPECT_FALSE(Listening());
    EXPECT_FALSE(CloseRunningInstance("TBrovaneHTTPFormAugust1999"));
    const pid_t next = Start({folder});
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, kPatience));
    EXPECT_EQ(WaitForExit(next, 300ms), -1);
}

TEST_F(SingleInstance, AWindowForALinkClosesNoOtherWindow) {
    const pid_t viewer = Start({folder});
    ASSERT_TRUE(WaitUntil([&] { return Listening(); }, kPatience));
    const pid_t link = Start({"file://" + folder + "/aal.htm"});
    EXPECT_EQ(WaitForExit(viewer, 1500ms), -1);
    EXPECT_EQ(WaitForExit(link, 10ms), -1);
}

TEST_F(SingleInstance, AStartWithoutARunningOneFindsNothingToClose) {
    EXPECT_FALSE(CloseRunningInstance("TBrovaneHTTPFormAugust1999"));
}

}  // namespace
