// A lexicon entry loaded and painted at the size of one screen, beside the
// cost of writing that screen once. For each entry the benchmark prints the
// median milliseconds of a load and a paint (load_paint_ms), of a paint of
// the loaded entry alone (paint_ms), and of one plain 1000 x 800 screen of
// 32-bit pixels written (screen_write_ms: the image filled, as a paint's
// background would fill it) and copied (screen_copy_ms: the image copied to
// another, as a back buffer reaches the screen); then the ratios of the two
// entry figures to the screen write. All four are taken in the same run, one
// after the other, so that the machine's load weighs on each alike.

#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::ReadFile;
using viewer_bench::ScreenHeight;
using viewer_bench::ScreenWidth;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The median of runs in a row for a tenth of a second, nine at least.
template <typename Run>
double Median(Run run) {
    std::vector<double> times;
    double spent = 0;
    while (times.size() < 9 || spent < 100) {
        const auto start = Clock::now();
        run();
        times.push_back(Milliseconds(Clock::now() - start));
        spent += times.back();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void EntryPaint(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    viewer_bench::Viewer ours;
    auto load = [&] {
        ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    };
    auto paint = [&] {
        ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(ours.bitmap.Pixel(10, 10));
    };
    QImage screen(ScreenWidth, ScreenHeight, QImage::Format_RGB32);
    QImage back(ScreenWidth, ScreenHeight, QImage::Format_RGB32);
    back.fill(0xFFFFFFFFu);
    uint32_t colour = 0xFFFFFFFFu;
    auto write = [&] {
        // A colour of its own each time, so that no write can be left out.
        screen.fill(colour ^= 0x00010101u);
        benchmark::DoNotOptimize(screen.constBits());
    };
    auto copy = [&] {
        std::memcpy(screen.bits(), back.constBits(), static_cast<size_t>(back.sizeInBytes()));
        benchmark::DoNotOptimize(screen.constBits());
    };
    // Fonts opened and glyphs taken once, outside the timing.
    load();
    paint();
    double loadPaint = 0, paintAlone = 0, screenWrite = 0, screenCopy = 0;
    for (auto _ : state) {
        loadPaint += Median([&] {
            load();
            paint();
        });
        paintAlone += Median(paint);
        screenWrite += Median(write);
        screenCopy += Median(copy);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_paint_ms"] = loadPaint / n;
    state.counters["paint_ms"] = paintAlone / n;
    state.counters["screen_write_ms"] = screenWrite / n;
    state.counters["screen_copy_ms"] = screenCopy / n;
    state.counters["load_paint/write"] = screenWrite > 0 ? loadPaint / screenWrite : 0;
    state.counters["paint/write"] = screenWrite > 0 ? paintAlone / screenWrite : 0;
}

// Load and paint alone, in a loop without the peer, for profiling; the fonts
// opened and glyphs taken once before the loop, as above.
void LoadAndPaint(viewer_bench::Viewer& ours, const std::string& html) {
    ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
}

void EntryLoadPaintOnly(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    viewer_bench::Viewer ours;
    LoadAndPaint(ours, html);
    for (auto _ : state) {
        ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(ours.bitmap.Pixel(10, 10));
    }
}

// A load alone (parse and layout), in a loop, for profiling.
void EntryLoadOnly(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    viewer_bench::Viewer ours;
    LoadAndPaint(ours, html);
    for (auto _ : state) {
        ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        benchmark::DoNotOptimize(ours.viewer);
    }
}

// A paint of the loaded entry alone, in a loop, for profiling.
void EntryPaintOnly(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    viewer_bench::Viewer ours;
    ours.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    for (auto _ : state) {
        ours.window.PaintTo(ours.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(ours.bitmap.Pixel(10, 10));
    }
}

int RegisterEntries() {
    static std::vector<std::pair<std::string, std::string>> entries;
    const std::filesystem::path lexicon = std::filesystem::path(LEX_SOURCE_DIR) / "Lexikon";
    for (const char* page : {"aal.htm", "eule.htm", "index.htm"})
        entries.emplace_back(page, ReadFile((lexicon / page).string()));
    for (const auto& [name, html] : entries)
        benchmark::RegisterBenchmark(("EntryPaint/" + name).c_str(), EntryPaint, html)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    for (const auto& [name, html] : entries)
        benchmark::RegisterBenchmark(("EntryLoadPaintOnly/" + name).c_str(), EntryLoadPaintOnly,
                                     html)
            ->Unit(benchmark::kMillisecond);
    for (const auto& [name, html] : entries)
        benchmark::RegisterBenchmark(("EntryLoadOnly/" + name).c_str(), EntryLoadOnly, html)
            ->Unit(benchmark::kMillisecond);
    for (const auto& [name, html] : entries)
        benchmark::RegisterBenchmark(("EntryPaintOnly/" + name).c_str(), EntryPaintOnly, html)
            ->Unit(benchmark::kMillisecond);
    return 0;
}

const int registered = RegisterEntries();

}  // namespace
