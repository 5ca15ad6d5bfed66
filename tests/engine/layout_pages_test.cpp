// Layout as page and dump: every tests/engine/layout/NAME.htm is parsed, laid
// out at a fixed width and its layout dump compared with NAME.dump beside it.
// A new case is a new pair of files. With LEX_REBASELINE=1 in the
// environment the test writes the dumps instead of comparing them; read the
// difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/builder/parse_entry.h"
#include "engine/document/layout_dump.h"
#include "engine/document/section_list.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/string_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int PageWidth = 600;

fs::path PagesDir() {
    return fs::path(LEX_SOURCE_DIR) / "tests" / "engine" / "layout";
}

std::vector<std::string> PageNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(PagesDir(), ec))
        if (entry.is_regular_file() && entry.path().extension() == ".htm")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The page laid out at the width, with the document's size and title first.
std::string DumpOfPage(const fs::path& page, int width) {
    TSectionList doc;
    doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed, clWhite,
                 true);
    TStringList anchors;
    ParseDocumentFromFile(&doc, &anchors, page.string(), nullptr, nullptr, nullptr);
    TCanvas canvas;
    int maxWidth = 0;
    int cursor = 0;
    const int height = doc.Layout(&canvas, 0, width, maxWidth, cursor);
    std::ostringstream out;
    out << "document width=" << width << " height=" << height << " max-width=" << maxWidth
        << " title=\"" << ParsedTitle() << "\"\n"
        << LayoutDump(doc);
    return out.str();
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Rebaselining() {
    const char* value = std::getenv("LEX_REBASELINE");
    return value && std::string(value) == "1";
}

class LayoutPage : public testing::TestWithParam<std::string> {};

TEST_P(LayoutPage, MatchesItsDump) {
    EnsureGuiApplication();
    const fs::path page = PagesDir() / (GetParam() + ".htm");
    const fs::path dumpFile = PagesDir() / (GetParam() + ".dump");
    const std::string dump = DumpOfPage(page, PageWidth);
    if (Rebaselining()) {
        std::ofstream(dumpFile, std::ios::binary) << dump;
        return;
    }
    ASSERT_TRUE(fs::exists(dumpFile))
        << dumpFile << " is missing: run the test with LEX_REBASELINE=1 to write it";
    EXPECT_EQ(dump, ReadFile(dumpFile))
        << "the layout of " << page << " changed; if that is intended, run the test with "
        << "LEX_REBASELINE=1 and commit the new dump";
}

INSTANTIATE_TEST_SUITE_P(Pages, LayoutPage, testing::ValuesIn(PageNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// The list of pages comes from the folder: an empty list would pass silently.
TEST(LayoutPages, TheFolderHoldsPages) {
    EXPECT_GE(PageNames().size(), 5u) << PagesDir();
}

}  // namespace
