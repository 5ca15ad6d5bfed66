// layout-dump FILE WIDTH: parses an HTML file (a .txt file as plain text),
// lays it out at WIDTH pixels and prints the layout dump.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/builder/parse_entry.h"
#include "engine/document/layout_dump.h"
#include "engine/document/section_list.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"

// Returns 2 for wrong use, 1 when parsing or layout throws, and 0 otherwise. Errors go to stderr,
// so stdout carries only the dump.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: layout-dump FILE WIDTH\n");
        return 2;
    }
    const std::string file = argv[1];
    // Text that is not a number gives 0 and is refused below, while "800px" counts as 800.
    const int width = std::atoi(argv[2]);
    if (width <= 0) {
        std::fprintf(stderr, "layout-dump: WIDTH must be a positive number of pixels\n");
        return 2;
    }
    EnsureGuiApplication();
    try {
        TSectionList doc;
        doc.SetFonts("Times New Roman", "Courier New", 12, clBlack, clBlue, clPurple, clRed,
                     clWhite, true);
        TStringList anchors;
        // The length test keeps size() - 4 from wrapping round on short names. The match is
        // case-sensitive, so "a.TXT" is parsed as HTML.
        const bool plain = file.size() > 4 && file.compare(file.size() - 4, 4, ".txt") == 0;
        if (plain)
            ParsePlainTextFile(&doc, &anchors, file);
        else
            ParseDocumentFromFile(&doc, &anchors, file, nullptr, nullptr, nullptr);
        TCanvas canvas;
        int maxWidth = 0;
        int cursor = 0;
        // Layout must run before the printing, as it also fills in maxWidth for the header line.
        const int height = doc.Layout(&canvas, 0, width, maxWidth, cursor);
        std::printf("document width=%d height=%d max-width=%d title=\"%s\"\n", width, height,
                    maxWidth, ParsedTitle().c_str());
        std::fputs(LayoutDump(doc).c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "layout-dump: %s\n", e.what());
        return 1;
    }
    return 0;
}
