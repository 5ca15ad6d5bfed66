// The libraries stand on each other in one order, and a file may include only
// its own library's headers and those of the libraries below it: the
// platform's runtime, graphics, windowing and system services, then images,
// the HTML reader, the engine, the viewer, the frame browser, the
// connections and the program. The link order of the targets says the same;
// this keeps an include from reaching up where the linker would not notice
// (a header-only use). Qt headers and the platform's private bridge headers
// stay inside the platform layer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Layer {
    const char* folder;  // relative to the source root, with a trailing slash
    int rank;
};

// The most specific folder first.
const Layer kLayers[] = {
    {"platform/runtime/", 0},
    {"platform/graphics/", 1},
    {"platform/windowing/", 2},
    {"platform/system/", 3},
    {"images/", 4},
    {"engine/parse/", 5},
    {"engine/", 6},
    {"viewer/", 7},
    {"frames/", 8},
    {"fetch/", 9},
    {"app/", 10},
};

// The layer a path lies in, or -1 outside them all (tests, tools, benchmarks).
int RankOf(const std::string& path) {
    for (const Layer& layer : kLayers)
        if (path.starts_with(layer.folder)) return layer.rank;
    return -1;
}

const char* FolderOf(int rank) {
    for (const Layer& layer : kLayers)
        if (layer.rank == rank) return layer.folder;
    return "?";
}

// What one source file includes that its layer may not.
std::vector<std::string> WrongIncludes(const std::string& path, const std::string& text) {
    std::vector<std::string> wrong;
    const int rank = RankOf(path);
    if (rank < 0) return wrong;
    const bool inPlatform = path.starts_with("platform/");
    static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^">]+)[">])re");
    size_t start = 0;
    int line = 1;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string row = text.substr(start, end - start);
        std::smatch match;
        if (std::regex_search(row, match, include)) {
            const std::string target = match[2];
            const std::string where = path + ":" + std::to_string(line) + ": ";
            if (match[1] == "<" && !inPlatform && target.starts_with("Q"))
                wrong.push_back(where + "a Qt header outside the platform layer: " + target);
            if (match[1] == "\"") {
                const int targetRank = RankOf(target);
                if (targetRank > rank)
                    wrong.push_back(where + target + " lies above " + FolderOf(rank));
                if (!inPlatform && target.starts_with("platform/") && target.ends_with("_p.h"))
                    wrong.push_back(where + "a private header of the platform layer: " + target);
            }
        }
        start = end + 1;
        ++line;
    }
    return wrong;
}

TEST(IncludeLayers, TheCheckFindsIncludesThatReachUp) {
    EXPECT_TRUE(WrongIncludes("platform/graphics/gdi.cpp",
                              "#include \"platform/runtime/ansi.h\"\n"
                              "#include <QPainter>\n")
                    .empty());
    EXPECT_EQ(WrongIncludes("platform/runtime/component.cpp",
                            "// x\n#include \"platform/windowing/application.h\"\n")
                  .size(),
              1u);
    EXPECT_EQ(WrongIncludes("engine/text/a.cpp",
                            "#include \"viewer/quellon.h\"\n"
                            "#include <QString>\n"
                            "#include \"platform/graphics/qt_bridge_p.h\"\n")
                  .size(),
              3u);
    EXPECT_EQ(
        WrongIncludes("engine/parse/tokenizer.cpp", "#include \"engine/document/x.h\"\n").size(),
        1u);
    EXPECT_TRUE(WrongIncludes("tests/app/x_test.cpp", "#include <QWidget>\n").empty());
}

TEST(IncludeLayers, NoIncludeReachesAboveItsLayer) {
    const std::filesystem::path root(LEX_SOURCE_DIR);
    int files = 0;
    for (const Layer& layer : kLayers) {
        const std::filesystem::path folder = root / layer.folder;
        for (auto it = std::filesystem::recursive_directory_iterator(folder);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (!it->is_regular_file()) continue;
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string relative = it->path().lexically_relative(root).generic_string();
            // A file of a more specific folder is checked under its own layer.
            if (RankOf(relative) != layer.rank) continue;
            std::ifstream in(it->path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            ++files;
            for (const std::string& wrong : WrongIncludes(relative, text)) ADD_FAILURE() << wrong;
        }
    }
    EXPECT_GT(files, 200);
}

}  // namespace
