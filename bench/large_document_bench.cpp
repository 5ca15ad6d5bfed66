// Loads of large documents into one viewer, one after the other, as a reader
// goes from page to page: each load clears the previous document, parses,
// lays out and paints the first screen. A first load outside the timing
// makes the fonts, so the timed loads see what every later page sees.
//
// For counting instructions under a simulator, every timed load goes through
// TimedLoad, whose name the simulator's collection can be switched on by.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::GeneratedDocument;
using viewer_bench::ReadFile;
using viewer_bench::Viewer;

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
