#pragma once

// A structural dump of a built document for the builder's tests: one line
// per block with its kind, text and the font runs that differ from the
// document's default, then the anchors. Layout plays no part in it.

#include <cstdio>
#include <string>

#include "engine/blocks/simple_blocks.h"
#include "engine/document/section_list.h"
#include "engine/text/text_section.h"
#include "platform/runtime/string_list.h"

namespace builder_dump {

// Eight digits with leading zeros: 0xFF becomes "000000FF". The cast lets a negative colour value
// print as its bit pattern.
inline std::string Hex(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(c));
    return buf;
}

// Colours compare without the palette-relative flag; the hex shows it.
inline std::string ColorName(const TSectionList& doc, TColor c) {
    const auto bare = [](TColor x) { return x & ~PaletteRelativeFlag; };
    // An empty name means the default text colour. It is tested first, so a link colour equal to
    // the text colour is not reported.
    if (bare(c) == bare(doc.FontColor)) return "";
    if (bare(c) == bare(doc.HotSpotColor)) return "hotspot";
    return Hex(c);
}

// A run's look where it differs from the document's default text.
inline std::string RunLook(const TSectionList& doc, const TFontObj& run) {
    const TMyFont& f = *run.TheFont;
    std::string s;
    // Blanks go only between parts, so a run with nothing special gives an empty string, which
    // TextBlock takes as the default look.
    auto add = [&](const std::string& part) {
        if (!s.empty()) s += ' ';
        s += part;
    };
    if (f.RelativeSize != 12) add("sz=" + std::to_string(f.RelativeSize));
    if (f.Style().Contains(fsBold)) add("B");
    if (f.Style().Contains(fsItalic)) add("I");
    if (f.Style().Contains(fsUnderline)) add("U");
    if (f.Style().Contains(fsStrikeOut)) add("S");
    if (f.FixedPitch) add("fixed");
    // The preformatted face goes unnamed like the default one; fixed pitch is reported by a word
    // of its own.
    if (f.Name() != doc.FontName && f.Name() != doc.PreFontName) add("face=" + f.Name());
    if (const std::string c = ColorName(doc, f.Color()); !c.empty()) add("col=" + c);
    if (f.Charset() != doc.Charset) add("cs=" + std::to_string(f.Charset()));
    if (run.SScript == 1) add("sub");
    if (run.SScript == 2) add("sup");
    if (!run.GetUrl().empty()) add("link=" + run.GetUrl());
    if (run.UrlTarget && !run.UrlTarget->Target.empty()) add("target=" + run.UrlTarget->Target);
    return s;
}

inline std::string Printable(const char* text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        // Plain char may be signed, and byte 0xFC would then be negative. As unsigned it is 252
        // and prints as \252, at most four characters.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < ' ' || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%d", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

inline std::string TextBlock(const TSectionList& doc, const TSection& t) {
    std::string s;
    // Preformatted is tested before the list types, so such a block inside a list still reads
    // "pre". Its level is added below all the same.
    if (t.IsPreformatted())
        s = "pre";
    else if (t.ListType == 1)
        s = "ol " + std::to_string(t.ListNumber()) + " " + t.ListNumType();
    else if (t.ListType == 2)
        s = t.IsPlainItem() ? "ul plain" : "ul";
    else if (t.ListType == 3)
        s = "dl";
    else
        s = "text";
    // A list block shows its level even when that is 0; other blocks only when it is not.
    if (t.ListLevel != 0 || t.ListType != 0) s += " level=" + std::to_string(t.ListLevel);
    if (t.Justify != 1) s += " align=" + std::to_string(t.Justify);
    if (t.ClearAttr != 0) s += " clear=" + std::to_string(t.ClearAttr);
    s += " \"" + Printable(t.Text(), t.Length()) + "\"";
    // Runs: empty ones after the text and repeats of the same look left out.
    std::string last = "-";
    // The start value "-" equals no look, so the first run is never taken for a repeat. In ten
    // characters with runs plain at 0, bold at 3 and 5 and plain at 7, the result is <3 B> <7>.
    for (int i = 0; i < t.Fonts.Count(); ++i) {
        const TFontObj& run = *t.Fonts.Run(i);
        // A run at or past the end covers no character. The first run is kept, so an empty block
        // can still show its look.
        if (i > 0 && run.Pos >= t.Length()) continue;
        const std::string look = RunLook(doc, run);
        if (look == last) continue;
        // The default look at the start stays unwritten but is remembered, so a second plain run
        // right after it is dropped as well.
        if (i == 0 && look.empty()) {
            last = look;
            continue;
        }
        s += " <" + std::to_string(run.Pos) + (look.empty() ? "" : " " + look) + ">";
        last = look;
    }
    if (t.Images().Count() > 0) s += " objects=" + std::to_string(t.Images().Count());
    if (t.FormControls().Count() > 0) s += " controls=" + std::to_string(t.FormControls().Count());
    return s;
}

// A dynamic_cast also accepts derived types, so the first test that fits decides. A kind that none
// of them fits reads "block".
inline std::string Block(const TSectionList& doc, const TSectionBase* b) {
    if (auto* t = dynamic_cast<const TSection*>(b)) return TextBlock(doc, *t);
    if (auto* h = dynamic_cast<const THeadingSpace*>(b))
        return "heading " + std::to_string(h->Level);
    if (dynamic_cast<const TParagraphSpace*>(b)) return "space";
    if (dynamic_cast<const THorzLine*>(b)) return "rule";
    if (dynamic_cast<const TPage*>(b)) return "page";
    return "block";
}

// Blocks are matched by address, and only among the cell's own blocks. For an anchor whose block
// is not there, -1 makes the dump show "@-1".
inline int IndexOfBlock(const TCell& cell, const void* block) {
    for (int i = 0; i < cell.Count(); ++i)
        if (cell.Section(i) == block) return i;
    return -1;
}

// Blocks one per line, then "anchor NAME @index" for each anchor.
inline std::string Dump(const TSectionList& doc, const TStrings* anchors = nullptr) {
    std::string s;
    for (int i = 0; i < doc.Count(); ++i) {
        if (!s.empty()) s += '\n';
        s += Block(doc, doc.Section(i));
    }
    if (anchors)
        for (int i = 0; i < anchors->Count(); ++i)
            s += "\nanchor " + anchors->Strings(i) + " @" +
                 std::to_string(IndexOfBlock(doc, anchors->Objects(i)));
    return s;
}

}  // namespace builder_dump
