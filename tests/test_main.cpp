#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Every suite runs headless; a test that needs a GUI application makes its own.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
