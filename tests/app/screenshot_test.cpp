#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "program_process.h"
#include "test_temp.h"

namespace {

bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The name of the second entry of the bundled lexicon's index (the first is its overview).
std::string SecondEntry(const std::string& lexicon) {
    std::ifstream in(lexicon + "/index.idx");
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    return line.substr(0, line.find(','));
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The program on a real X server (Xvfb): it starts on the bundled lexicon
// with an entry chosen on the command line, and the screen is taken as a
// picture once the entry is painted and the status bar says DONE.
TEST(Screenshot, TheWindowShowsTheListTheDocumentAndDone) {
    if (!OnPath("xvfb-run") || !OnPath("import")) GTEST_SKIP() << "needs xvfb-run and ImageMagick";
    ASSERT_TRUE(std::filesystem::exists(LexikonProgram()));
    const std::string lexicon = std::string(LEX_SOURCE_DIR) + "/Lexikon";
    const std::string entry = SecondEntry(lexicon);
    ASSERT_FALSE(entry.empty());
    // Beside the test program, in the build tree, for a look at it afterwards.
    const std::string picture =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lexikon_screenshot.png")
            .string();
    const std::string log = UniqueTempPath("screenshot.log");
    const std::string script = UniqueTempPath("screenshot.sh");
    std::filesystem::remove(picture);
    std::ofstream(script) << "unset QT_QPA_PLATFORM\n"
                             "export LEXIKON_PAINT_LOG=1 LEXIKON_INSTANCE_SCOPE=screenshot-$$\n"
                             "\"$1\" \"$2\" \"$3\" 2>\"$4\" &\n"
                             "pid=$!\n"
                             "i=0\n"
                             // A loaded machine may take long to start it.
                             "until grep -q 'status DONE' \"$4\" && grep -q painted \"$4\"; do\n"
                             "  sleep 0.05; i=$((i+1)); [ $i -gt 1200 ] && break\n"
                             "done\n"
                             "sleep 0.5\n"
                             "import -window root \"$5\" || exit 1\n"
                             "kill $pid; wait $pid\n"
                             "exit 0\n";
    const std::string command = "xvfb-run -a -s '-screen 0 1024x768x24' sh '" + script + "' '" +
                                LexikonProgram() + "' '" + lexicon + "' '" + entry + "' '" + log +
                                "' '" + picture + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(log);
    const std::string output = ReadAll(log);
    EXPECT_NE(output.find("painted"), std::string::npos) << output;
    EXPECT_NE(output.find("status DONE"), std::string::npos) << output;

    QImage shot(QString::fromStdString(picture));
    ASSERT_FALSE(shot.isNull()) << picture;
    // The window is what is not the black root window.
    Box window;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) != qRgb(0, 0, 0)) {
                window.left = std::min(window.left, x);
                window.top = std::min(window.top, y);
                window.right = std::max(window.right, x);
                window.bottom = std::max(window.bottom, y);
            }
    EXPECT_EQ(window.right - window.left + 1, 850);
    EXPECT_EQ(window.bottom - window.top + 1, 600);
    auto count = [&](int x0, int y0, int x1, int y1, auto test) {
        int n = 0;
        for (int y = window.top + y0; y < window.top + y1; ++y)
            for (int x = window.left + x0; x < window.left + x1; ++x)
                if (test(QColor(shot.pixel(x, y)))) ++n;
        return n;
    };
    auto dark = [](const QColor& c) { return c.lightness() < 80; };
    auto white = [](const QColor& c) {
        return c.red() == 255 && c.green() == 255 && c.blue() == 255;
    };
    auto highlight = [](const QColor& c) {
        return c.blue() > 100 && c.red() < 40 && c.green() < 40;
    };
    const int statusTop = 600 - 29;
    // The entry list: names in dark letters on white, the chosen one highlighted.
    EXPECT_GT(count(5, 30, 320, 300, dark), 500);
    EXPECT_GT(count(5, 30, 320, 300, highlight), 19 * 200);
    // The document on the right: mostly white, with text.
    EXPECT_GT(count(360, 30, 840, statusTop - 5, white), 150000);
    EXPECT_GT(count(360, 30, 840, statusTop - 5, dark), 1000);
    // The status bar: the middle field holds DONE, the first the byte count.
    EXPECT_GT(count(216 + 40, statusTop + 5, 216 + 110, 600 - 5, dark), 30);
    EXPECT_GT(count(5, statusTop + 5, 210, 600 - 5, dark), 50);
    std::filesystem::remove(script);
    std::filesystem::remove(log);
}

}  // namespace
