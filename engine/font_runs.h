#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/free_list.h"
#include "engine/url_target.h"
#include "platform/font.h"

class TSection;
class TSectionList;

// The engine's font: a platform font that also knows its size relative to the
// document's default size and whether it is the document's fixed-pitch font,
// so every font of a document can be rebuilt when the defaults change.
class TMyFont : public TFont {
public:
    // Copies the relative size and the fixed-pitch flag from another TMyFont,
    // then name, size, style, colour, charset and pitch.
    void Assign(const TFont& source) override;

    // Twelfths of the document's default size; the point size follows.
    void SetRelativeSize(const TSectionList* document, int twelfths);
    // Re-applies the document's defaults (name, charset, size) with the given
    // colour made palette-relative; the style stays.
    void ApplyDocument(const TSectionList* document, TColor color);

    // 12 is the document's default size.
    int RelativeSize = 12;
    bool FixedPitch = false;
};

// One font run: where it starts in its block's text, its font, its link and
// the font's metrics as layout needs them for every line.
class TFontObj : public TObject {
public:
    // Takes the font and keeps its metrics current with every later change.
    TFontObj(TSection* section, int pos, std::unique_ptr<TMyFont> font);
    // The copy for printing and preview: position, script, font (showing the
    // colour the source run showed) and link; not visited, not hovered.
    TFontObj(TSection* section, const TFontObj& source);

    void SetVisited(bool value);
    void SetHover(bool value);
    const std::string& GetUrl() const { return UrlTarget.Url; }
    // The document's defaults changed: rebuilds the font, keeping the colour
    // that the run's link state calls for.
    void RefreshFont();
    void ReadMetrics();
    int GetOverhang() const { return Overhang; }
    int GetHeight(int& desc) const {
        desc = Descent;
        return FontHeight;
    }

    // The document the run's block belongs to; nil before it has joined one.
    TSectionList* Document() const;

    TSection* Section;
    bool Visited = false;
    bool Hover = false;
    int Pos;
    std::unique_ptr<TMyFont> TheFont;
    // Cell height plus external leading.
    int FontHeight = 0;
    // Cell height (ascent plus descent).
    int TextHeight = 0;
    int Overhang = 0;
    int Descent = 0;
    // 0 normal, 1 subscript, 2 superscript.
    uint8_t SScript = 0;
    // The run's link; an empty Url for ordinary text.
    TUrlTarget UrlTarget;

private:
    // Hover colour first, then visited, then the link colour.
    TColor LinkColor(const TSectionList* document) const;
    void ShowLinkState();
};

// The runs of one block, owned, in ascending Pos order; the first at 0.
class TFontList : public TFreeList {
public:
    TFontList() = default;
    TFontList(TSection* section, const TFontList& source);

    TFontObj* Run(int index) const { return static_cast<TFontObj*>(Items(index)); }

    void RefreshFonts();
    // The run covering text position pos: the last run starting at or before it.
    TFontObj* RunAt(int pos, int& index) const;
    TMyFont* FontAt(int pos, int& overhang) const;
    // Characters from pos to the start of the next run after pos; up to leng
    // (the block's length) when no run follows.
    int CharsToNextRun(int pos, int leng) const;
};
