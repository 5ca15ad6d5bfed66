// git-config's manual page printed to the PDF printer: the whole run per
// iteration (copy, layout at the paper's width, every page drawn and
// written), reported per page, with the PDF's size per page.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/graphics/printer.h"
#include "platform/windowing/application.h"
#include "viewer_bench_pages.h"

namespace {

using viewer_bench::ReadFile;
using viewer_bench::Viewer;

// Loads the page once, outside the timing, then prints it whole in each iteration. Every iteration
// writes under the same file name, so the size read after the loop is that of one printed
// document.
void PrintToPdf(benchmark::State& state, const std::string& html) {
    TApplication::Initialize();
    Viewer v;
    v.viewer->LoadHTMLFromBuffer(html.data(), static_cast<int>(html.size()));
    const int pdf = Printer().Printers().IndexOf(PdfPrinterName);
    Printer().SetPrinterIndex(pdf);
    // The process id in the name keeps two simultaneous runs from writing to the same file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("print_bench_" + std::to_string(::getpid()) + ".pdf"))
                                 .string();
    Printer().PdfFileName = file;
    v.viewer->OnPrintHeader = [](TObject*, TCanvas* canvas, int n, int w, int, bool&) {
        canvas->Font().SetName("Arial");
        canvas->Font().SetSize(8);
        canvas->TextOut(50, 40, "git-config");
        // Set after the left text is drawn, since with right alignment x is the right edge: the
        // page number ends 50 units before the width w.
        SetTextAlign(canvas->Handle(), TA_RIGHT | TA_TOP);
        canvas->TextOut(w - 50, 40, "Page " + std::to_string(n));
    };
    int pages = 0;
    for (auto _ : state) {
        v.viewer->Print(1, 9999);
        pages = v.viewer->PrintPageNumber;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
    state.counters["pages"] = pages;
    // An inverted rate, time divided by pages: 3 iterations of 200 pages in 6 seconds give 0.01
    // seconds per page.
    state.counters["time_per_page"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * pages,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pdf_bytes_per_page"] = pages > 0 ? bytes / pages : 0;
}

// Registers nothing when the page is not installed, so the benchmark is then missing from the list
// instead of reported as skipped.
int Register() {
    const std::string file = "/usr/share/doc/git-doc/git-config.html";
    if (!std::filesystem::exists(file)) return 0;
    static const std::string html = ReadFile(file);
    benchmark::RegisterBenchmark("PrintToPdf/git-config.html", PrintToPdf, html)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return 0;
}

// Initialising this constant is what runs Register, before main starts the benchmarks.
const int registered = Register();

}  // namespace
