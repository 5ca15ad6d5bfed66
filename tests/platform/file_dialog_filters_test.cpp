#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windowing/dialogs.h"

namespace {

// The filter texts the program writes become the toolkit's filter lines.
TEST(FileDialogFilters, EachDescriptionWithItsPatterns) {
    struct Case {
        std::string filter;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"html files|*.htm;*.html|image files|*.bmp;*.gif;*.jpg;*.jpeg;*.png|text files|*.txt|"
         "all files|*.*",
         {"html files (*.htm *.html)", "image files (*.bmp *.gif *.jpg *.jpeg *.png)",
          "text files (*.txt)", "all files (*)"}},
        {"All Files|*.*", {"All Files (*)"}},
        {"", {}},
        // A description without patterns, or one left alone at the end, offers nothing.
        {"a|*.a|b||c", {"a (*.a)"}},
        {"x|;*.x;", {"x (*.x)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FileDialogFilters(c.filter), c.lines) << c.filter;
}

}  // namespace
