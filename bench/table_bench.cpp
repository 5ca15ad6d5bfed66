// Table parsing and layout speed: a generated page of 50 tables nested one
// in another beside text, followed by one table of 2000 rows, parsed and
// laid out at widths 1000 and 400; and tables of 500, 2000 and 8000 rows to
// show that layout grows with the number of cells, not faster.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/builder/parse_entry.h"
#include "engine/document/section_list.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/string_list.h"

namespace {

std::string LongTable(int rows) {
    std::string html =
        "<table border=1 cellpadding=2 width=100%>\n<tr><th>Entry<th>Kind<th>Notes<th>See\n";
    for (int r = 0; r < rows; ++r) {
        html += "<tr><td><a href=\"e" + std::to_string(r) + ".htm\">entry " + std::to_string(r) +
                "</a><td align=center>noun<td>a short note on the entry with <b>some</b> words"
                "<td width=20%>related " +
                std::to_string(r % 97) + "\n";
    }
    return html + "</table>\n";
}

std::string NestedPage(int depth, int rows) {
    std::string html = "<html><body>";
    for (int i = 0; i < depth; ++i)
        html += "<table border=1 cellspacing=1><tr><td width=30%>level " + std::to_string(i) +
                " of the layout tables, with a line of text<td>";
    html += "innermost";
    for (int i = 0; i < depth; ++i) html += "</table>";
    return html + LongTable(rows) + "</body></html>";
}

struct Doc {
    Doc() {
        EnsureGuiApplication();
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
    }
    void Parse(const std::string& html) {
        doc.Clear();
        anchors.Clear();
        ParseDocumentFromBuffer(&doc, &anchors, html.data(), static_cast<int>(html.size()), nullptr,
                                nullptr, nullptr);
    }
    int LayOut(int width) {
        int maxWidth = 0, cursor = 0;
        return doc.Layout(&canvas, 0, width, maxWidth, cursor);
    }
    TSectionList doc;
    TStringList anchors;
    TCanvas canvas;
};

// Parse, then layout at 1000 and at 400 pixels.
void BM_NestedTablesAndLongTable(benchmark::State& state) {
    const std::string html = NestedPage(50, 2000);
    Doc d;
    for (auto _ : state) {
        d.Parse(html);
        benchmark::DoNotOptimize(d.LayOut(1000));
        benchmark::DoNotOptimize(d.LayOut(400));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_NestedTablesAndLongTable)->Unit(benchmark::kMillisecond);

// Layout alone at one width, per row.
void BM_LongTableLayout(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    Doc d;
    d.Parse(LongTable(rows));
    for (auto _ : state) benchmark::DoNotOptimize(d.LayOut(800));
    // Rows per second: flat across the three sizes when layout is linear.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LongTableLayout)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

// Parse and layout, per row.
void BM_LongTableParseAndLayout(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string html = LongTable(rows);
    Doc d;
    for (auto _ : state) {
        d.Parse(html);
        benchmark::DoNotOptimize(d.LayOut(800));
    }
    // Rows per second: flat across the three sizes when layout is linear.
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LongTableParseAndLayout)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
