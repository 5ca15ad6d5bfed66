// The text form of a laid-out document that layout tests compare against.

#include "engine/document/layout_dump.h"

#include <cstdio>

#include "engine/blocks/cell.h"
#include "engine/blocks/list_items.h"
#include "engine/blocks/preformatted.h"
#include "engine/blocks/simple_blocks.h"
#include "engine/text/text_section.h"

using namespace TextCodes;

namespace {

std::string Quoted(const char* text, int n) {
    std::string out = "\"";
    for (int i = 0; i < n; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        switch (ch) {
            case FormControlChar:
            case NoBreakFormControlChar:
                out += "{control}";
                break;
            case ObjectChar:
            case NoBreakObjectChar:
                out += "{object}";
                break;
            case 160:
                out += "{nbsp}";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (ch < 32 || ch >= 127) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", ch);
                    out += buf;
                } else {
                    out += static_cast<char>(ch);
                }
        }
    }
    return out + "\"";
}

std::string Kind(const TSectionBase& block) {
    if (auto* item = dynamic_cast<const TOListItem*>(&block))
        return "ol-item " + std::string(1, item->NumType) + std::to_string(item->Number);
    if (dynamic_cast<const TDListItem*>(&block)) return "dl-item";
    if (auto* item = dynamic_cast<const TUListItem*>(&block))
        return item->Plain ? "ul-item plain" : "ul-item";
    if (dynamic_cast<const TPreFormated*>(&block)) return "pre";
    if (dynamic_cast<const TSection*>(&block)) return "text";
    if (dynamic_cast<const TParagraphSpace*>(&block)) return "paragraph-space";
    if (auto* space = dynamic_cast<const THeadingSpace*>(&block))
        return "heading-space " + std::to_string(space->Level);
    if (dynamic_cast<const THorzLine*>(&block)) return "rule";
    if (dynamic_cast<const TPage*>(&block)) return "page";
    if (dynamic_cast<const CellContainer*>(&block)) return "table";
    return "block";
}

std::string FontText(const TFontObj& run) {
    const TMyFont& f = *run.TheFont;
    std::string out = std::to_string(run.Pos) + " " +
                      Quoted(f.Name().data(), int(f.Name().size())) + " " +
                      std::to_string(f.Size());
    const TFontStyles style = f.Style();
    if (style.Contains(fsBold)) out += " bold";
    if (style.Contains(fsItalic)) out += " italic";
    if (style.Contains(fsUnderline)) out += " underline";
    if (style.Contains(fsStrikeOut)) out += " strikeout";
    if (run.SScript == 1) out += " sub";
    if (run.SScript == 2) out += " super";
    char color[16];
    std::snprintf(color, sizeof color, " color=%06X", static_cast<unsigned>(f.Color()) & 0xFFFFFFu);
    out += color;
    if (!run.GetUrl().empty())
        out += " link=" + Quoted(run.GetUrl().data(), int(run.GetUrl().size()));
    return out;
}

void DumpCell(const TCell& cell, const std::string& indent, std::string& out);

void DumpText(const TSection& block, int top, const std::string& indent, std::string& out) {
    int y = top;
    for (int i = 0; i < block.Lines.Count(); ++i) {
        const LineRec& line = *block.Line(i);
        const int h = line.SpaceBefore + line.LineHt + line.SpaceAfter;
        out += indent + "line x=" + std::to_string(line.LineIndent) + " y=" + std::to_string(y) +
               " h=" + std::to_string(h) + " " +
               Quoted(block.Text() ? block.Text() + line.Start : "", block.Text() ? line.Ln : 0) +
               "\n";
        y += h;
    }
    for (int i = 0; i < block.Fonts.Count(); ++i)
        out += indent + "run " + FontText(*block.Fonts.Run(i)) + "\n";
}

void DumpCell(const TCell& cell, const std::string& indent, std::string& out) {
    int y = cell.TopY;
    for (int i = 0; i < cell.Count(); ++i) {
        const TSectionBase& block = *cell.Section(i);
        out += indent + "block " + Kind(block) + " y=" + std::to_string(y) +
               " h=" + std::to_string(block.SectionHeight) + "\n";
        if (auto* text = dynamic_cast<const TSection*>(&block))
            DumpText(*text, y, indent + "  ", out);
        if (auto* container = dynamic_cast<const CellContainer*>(&block)) {
            for (int c = 0; c < container->CellCount(); ++c) {
                const TCell* inner = container->CellAt(c);
                if (!inner) continue;
                out += indent + "  cell " + std::to_string(c) +
                       " y=" + std::to_string(inner->TopY) + "\n";
                DumpCell(*inner, indent + "    ", out);
            }
        }
        y += block.SectionHeight;
    }
}

}  // namespace

std::string LayoutDump(const TCell& cell) {
    std::string out;
    DumpCell(cell, "", out);
    return out;
}
