#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/parse/free_list.h"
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

// What the runs of one font description share: the metrics read from the
// screen and a font of that description whose handle layout measures with.
// The description is everything a font's handle is made from (name, height,
// style, charset, pitch), so the colour of a run does not matter here.
struct TRunFace {
    TFont Font;
    int FontHeight = 0;
    int TextHeight = 0;
    int Overhang = 0;
    int Descent = 0;
};

// The document's run faces by description. A document has few distinct fonts
// and very many runs, so reading the metrics and making a handle once per
// description instead of once per run saves most of the work of both.
class RunFaces {
  public:
    // The face for font's description, made (and its metrics read) on first use.
    std::shared_ptr<TRunFace> For(const TFont& font);
    // Forgets every face; runs keep the ones they hold.
    void Clear() {
        faces_.clear();
        for (auto& face : recent_) face.reset();
    }

  private:
    std::shared_ptr<TRunFace> Find(const TFont& font);

    std::unordered_map<size_t, std::vector<std::shared_ptr<TRunFace>>> faces_;
    // The faces asked for last: text switches back and forth between a few
    // fonts, which are found here without hashing the name.
    std::shared_ptr<TRunFace> recent_[4];
    unsigned nextRecent_ = 0;
};

// A font that lives inside the object it belongs to, reached as through the
// owning pointer it stands for: a long document has very many runs and
// blocks, and one allocation each is enough.
class TFontHolder {
  public:
    explicit TFontHolder(TMyFont* font) : font_(font) {}
    TFontHolder(const TFontHolder&) = delete;
    TFontHolder& operator=(const TFontHolder&) = delete;
    TMyFont* operator->() const { return font_; }
    TMyFont& operator*() const { return *font_; }
    TMyFont* get() const { return font_; }
    explicit operator bool() const { return font_ != nullptr; }

  private:
    TMyFont* font_;
};

// One font run: where it starts in its block's text, its font, its link and
// the font's metrics as layout needs them for every line.
class TFontObj : public TObject {
  public:
    // Takes the font and keeps its metrics current with every later change.
    TFontObj(TSection* section, int pos, std::unique_ptr<TMyFont> font);
    // The same with a copy of font.
    TFontObj(TSection* section, int pos, const TMyFont& font);
    // The same with a copy of font that finish(TMyFont&) completes before the
    // metrics are read.
    template <class Finish>
    TFontObj(TSection* section, int pos, const TMyFont& font, Finish finish)
        : Section(section), Pos(pos) {
        font_.Assign(font);
        finish(font_);
        WatchFont();
    }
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
    // The handle to measure the run's text with: one shared by the document's
    // runs of the same description while the run's font is unchanged since
    // its metrics were read, else the font's own.
    HFONT MeasureHandle();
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
    // The run's font, held in the run.
    TFontHolder TheFont{&font_};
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
    TMyFont font_;
    // The shared face, valid for the font's version faceVersion_.
    std::shared_ptr<TRunFace> face_;
    uint32_t faceVersion_ = 0;

    // Hover colour first, then visited, then the link colour.
    TColor LinkColor(const TSectionList* document) const;
    void ShowLinkState();
    // Follows every change of the font with its metrics, and reads them now.
    void WatchFont();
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

  private:
    // The index of the first run starting at or after pos; Count() for none.
    int FirstAtOrAfter(int pos) const;
};
