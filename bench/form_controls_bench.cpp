// A page of 500 form controls of every kind in one viewer: parsed, laid out
// and painted as a load does; and scrolled by one screen and painted again,
// which moves every control the paint reaches and hides those it left.
// And a page of 100,000 text fields loaded the same way: its time, and the
// peak resident size the load needed beyond what the process held before,
// in bytes a field (the goal: under 0.3 s and under 150 MB).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/windowing/application.h"
#include "process_memory.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::ScreenHeight;
using viewer_bench::Viewer;

std::string FormPage() {
    std::string html = "<html><body><form action=danke.htm method=post>\n";
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        html += "<p>Field " + n + ": ";
        switch (i % 7) {
            case 0:
                html += "<input name=e" + n + " value=\"text " + n + "\" size=25>";
                break;
            case 1:
                html += "<input type=checkbox name=c" + n + (i % 2 ? " checked>" : ">");
                break;
            case 2:
                html += "<input type=radio name=r" + std::to_string(i / 10) + " value=" + n + ">";
                break;
            case 3:
                html +=
                    "<select name=s" + n + "><option>one<option selected>two<option>three</select>";
                break;
            case 4:
                html += "<select multiple name=m" + n +
                        "><option>a<option>b<option selected>c<option>d</select>";
                break;
            case 5:
                html += "<textarea name=t" + n + " rows=2 cols=20>line one\nline two</textarea>";
                break;
            default:
                html += "<input type=submit name=go" + n + " value=Send>";
                break;
        }
        html += "\n";
    }
    html += "</form></body></html>";
    return html;
}

void ParseLayOutAndPaint(benchmark::State& state) {
    TApplication::Initialize();
    const std::string html = FormPage();
    Viewer v;
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    for (auto _ : state) {
        v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        v.window.PaintTo(v.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(v.bitmap.Pixel(10, 10));
    }
}
BENCHMARK(ParseLayOutAndPaint)->Unit(benchmark::kMillisecond);

void ScrollOneScreen(benchmark::State& state) {
    TApplication::Initialize();
    const std::string html = FormPage();
    Viewer v;
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    v.window.PaintTo(v.bitmap.DC(), 0, 0);
    bool down = true;
    for (auto _ : state) {
        // Down one screen, then back up, each followed by its paint.
        v.viewer->SetScrollPos(down ? ScreenHeight : 0);
        v.window.PaintTo(v.bitmap.DC(), 0, 0);
        benchmark::DoNotOptimize(v.bitmap.Pixel(10, 10));
        down = !down;
    }
}
BENCHMARK(ScrollOneScreen)->Unit(benchmark::kMillisecond);

void ManyFields(benchmark::State& state) {
    TApplication::Initialize();
    const int n = static_cast<int>(state.range(0));
    std::string html = "<HTML><BODY><FORM>\n";
    for (int i = 0; i < n; ++i) html += "<INPUT SIZE=5>\n";
    html += "</FORM></BODY></HTML>\n";
    Viewer v;
    double seconds = 0;
    long extra = 0;
    for (auto _ : state) {
        v.viewer->Clear();
        malloc_trim(0);
        const long before = bench_memory::StatusBytes("VmRSS");
        bench_memory::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
        v.window.PaintTo(v.bitmap.DC(), 0, 0);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        seconds = took.count();
        extra = bench_memory::StatusBytes("VmHWM") - before;
        state.SetIterationTime(seconds);
    }
    v.viewer->Clear();
    state.counters["seconds"] = seconds;
    state.counters["peak_MB"] = static_cast<double>(extra) / 1e6;
    state.counters["bytes_per_field"] = static_cast<double>(extra) / n;
}
BENCHMARK(ManyFields)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
