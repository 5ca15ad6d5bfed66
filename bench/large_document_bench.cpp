// Loads of large documents into one viewer, one after the other, as a reader
// goes from page to page: each load clears the previous document, parses,
// lays out and paints the first screen. A first load outside the timing
// makes the fonts, so the timed loads see what every later page sees.
//
// For counting instructions under a simulator, every timed load goes through
// TimedLoad, whose name the simulator's collection can be switched on by.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/bitmap.h"
#include "viewer/quellon.h"

namespace {

constexpr int ScreenWidth = 1000;
constexpr int ScreenHeight = 800;

// Entries of mixed fonts and links with a small list each, up to size bytes.
std::string GeneratedDocument(size_t size) {
    std::string html = "<HTML><HEAD><TITLE>Generated</TITLE></HEAD><BODY BGCOLOR=WHITE>\n";
    int n = 0;
    while (html.size() < size) {
        ++n;
        html += "<H2>Entry " + std::to_string(n) + "</H2>\n<P>The <B>entry " + std::to_string(n) +
                "</B> describes an animal of the lexicon, with <I>its Latin name</I> and a few "
                "words about where it lives and what it eats. See also <A HREF=\"e" +
                std::to_string(n + 1) +
                ".htm\">the next entry</A> and the <A HREF=\"index.htm\">index</A>. It lives in "
                "woods, fields and rivers, <FONT SIZE=+1>grows to a fair size</FONT> and is "
                "seen at dusk more often than by day.\n<UL><LI>Length: up to a metre<LI>Weight: "
                "a few kilograms<LI>Age: ten years and more</UL>\n";
    }
    return html + "</BODY></HTML>\n";
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Viewer {
    TPanel window{nullptr};
    TQuellon* viewer = nullptr;
    TBitmap bitmap{ScreenWidth, ScreenHeight};
    Viewer() {
        window.SetBevelOuter(bvNone);
        window.SetBounds(0, 0, ScreenWidth, ScreenHeight);
        viewer = new TQuellon(&window);
        viewer->SetParent(&window);
        viewer->SetBounds(0, 0, ScreenWidth, ScreenHeight);
    }
};

[[gnu::noinline]] void TimedLoad(Viewer& v, const std::string& html) {
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    v.window.PaintTo(v.bitmap.DC(), 0, 0);
    benchmark::DoNotOptimize(v.bitmap.Pixel(10, 10));
}

void LoadAndPaint(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    Viewer v;
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    for (auto _ : state) TimedLoad(v, html);
    state.counters["bytes"] = static_cast<double>(html.size());
}

int RegisterDocuments() {
    static std::vector<std::pair<std::string, std::string>> documents;
    documents.emplace_back("generated_1MB", GeneratedDocument(1 << 20));
    for (const char* page : {"git-config.html", "git-rebase.html"}) {
        const std::string file = std::string("/usr/share/doc/git/html/") + page;
        if (std::filesystem::exists(file)) documents.emplace_back(page, ReadFile(file));
    }
    for (const auto& [name, html] : documents)
        benchmark::RegisterBenchmark(("LargeDocument/" + name).c_str(), LoadAndPaint, html)
            ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = RegisterDocuments();

}  // namespace
