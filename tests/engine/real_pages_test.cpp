// Real documents: every HTML page of a Debian documentation package is
// parsed and laid out at two widths, and its plain-text sources are read as
// plain text. The package (git-doc) is installed by scripts/install-deps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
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

const char* const kPackageDir = "/usr/share/doc/git-doc";

// A missing directory gives an empty list instead of an exception, which lets the tests skip
// themselves. Sorting is needed because directory iteration has no fixed order.
std::vector<std::string> FilesWithExtension(const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(kPackageDir, ec)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(kPackageDir, ec))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<TSectionList> NewDocument() {
    auto doc = std::make_unique<TSectionList>();
    doc->SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed, clWhite,
                  true);
    return doc;
}

// Each call starts with a new canvas and zeroed width and cursor, so one document can be laid out
// repeatedly without carrying values over.
int LayOut(TSectionList& doc, int width) {
    TCanvas canvas;
    int maxWidth = 0;
    int cursor = 0;
    return doc.Layout(&canvas, 0, width, maxWidth, cursor);
}

// Each page gets its own document, which is parsed once and then laid out twice. The trace names
// the page in any failure, and a failed ASSERT ends the whole run at that page.
TEST(RealPages, EveryPageOfTheDocumentationPackageParsesAndLaysOut) {
    EnsureGuiApplication();
    const std::vector<std::string> pages = FilesWithExtension(".html");
    if (pages.empty())
        GTEST_SKIP() << "no HTML pages under " << kPackageDir
                     << ": install the git-doc package (scripts/install-deps)";
    std::string configTitle;
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        auto doc = NewDocument();
        TStringList anchors;
        ASSERT_NO_THROW(
            ParseDocumentFromFile(doc.get(), &anchors, page, nullptr, nullptr, nullptr));
        // The size check comes first because the unsigned subtraction would wrap around for a
        // shorter path. The suffix is 16 characters long including the slash, so a file name that
        // merely ends in git-config.html does not match. The title is fetched at once, before the
        // next page is parsed.
        if (page.size() >= 16 && page.compare(page.size() - 16, 16, "/git-config.html") == 0)
            configTitle = ParsedTitle();
        ASSERT_GT(doc->Count(), 0);
        // The narrow pass reuses the document already laid out at 800, so layout must also work on
        // existing lines.
        for (const int width : {800, 250}) {
            // Declared outside the macro, whose statement runs in a block of its own, so that the
            // height is still there for the check.
            int height = 0;
            ASSERT_NO_THROW(height = LayOut(*doc, width)) << "width " << width;
            EXPECT_GT(height, 0) << "width " << width;
        }
        EXPECT_FALSE(LayoutDump(*doc).empty());
    }
    // If the page is not in the package, the title stays empty and this fails.
    EXPECT_EQ(configTitle, "git-config(1)");
    RecordProperty("pages", static_cast<int>(pages.size()));
}

TEST(RealPages, ThePackagesTextSourcesReadAsPlainText) {
    EnsureGuiApplication();
    const std::vector<std::string> texts = FilesWithExtension(".txt");
    if (texts.empty())
        GTEST_SKIP() << "no text files under " << kPackageDir
                     << ": install the git-doc package (scripts/install-deps)";
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto doc = NewDocument();
        TStringList anchors;
        ASSERT_NO_THROW(ParsePlainTextFile(doc.get(), &anchors, text));
        ASSERT_NO_THROW(LayOut(*doc, 600));
        // Stricter than for HTML pages: a text file must yield at least two sections.
        ASSERT_GT(doc->Count(), 1);
    }
}

}  // namespace
