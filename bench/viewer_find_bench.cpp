// The viewer's find and selection on git-config's page (git-doc): finding a
// phrase near the end of the page from its top, and repainting one screen
// while a drag selection grows and shrinks over it. Skipped when the page is
// not installed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::ReadFile;
using viewer_bench::Viewer;

const char* const Page = "/usr/share/doc/git-doc/git-config.html";

void LoadPage(Viewer& v) {
    const std::string html = ReadFile(Page);
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    // Hit tests use the positions of the last paint.
    v.window.PaintTo(v.bitmap.DC(), 0, 0);
}

void FindNearTheEnd(benchmark::State& state) {
    if (!std::filesystem::exists(Page)) {
        state.SkipWithError("git-doc's git-config.html is not installed");
        return;
    }
    TApplication::Initialize();
    Viewer v;
    LoadPage(v);
    for (auto _ : state) {
        v.viewer->SetCaretPos(0);
        const bool found = v.viewer->Find("git(1) suite", false);
        benchmark::DoNotOptimize(found);
        if (!found) state.SkipWithError("the phrase is not on the page");
    }
    state.counters["match"] = static_cast<double>(v.viewer->Document->SelBegin);
}
BENCHMARK(FindNearTheEnd)->Unit(benchmark::kMicrosecond);

void DragSelectionRepaint(benchmark::State& state) {
    if (!std::filesystem::exists(Page)) {
        state.SkipWithError("git-doc's git-config.html is not installed");
        return;
    }
    TApplication::Initialize();
    Viewer v;
    LoadPage(v);
    TQuellon* q = v.viewer;
    // The drag starts on the first line of text on the screen.
    for (int top = 2; top < 200 && q->SelAnchor < 0; top += 3) {
        q->PanelMouseDown(q->DrawPanel, mbLeft, {}, 20, top);
        if (q->SelAnchor < 0) q->PanelMouseUp(q->DrawPanel, mbLeft, {}, 20, top);
    }
    const int height = q->DrawPanel->Height();
    int y = 10;
    int step = 23;
    for (auto _ : state) {
        // The mouse goes down the screen and back, selecting as it moves.
        y += step;
        if (y > height - 10 || y < 10) step = -step;
        q->PanelMouseMove(q->DrawPanel, TShiftState{ssLeft}, 600, y);
        v.window.PaintTo(v.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(v.bitmap.Pixel(10, 10));
    }
    q->PanelMouseUp(q->DrawPanel, mbLeft, {}, 600, y);
    state.counters["anchor"] = q->SelAnchor;
    state.counters["selected"] = static_cast<double>(q->Document->SelEnd - q->Document->SelBegin);
}
BENCHMARK(DragSelectionRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
