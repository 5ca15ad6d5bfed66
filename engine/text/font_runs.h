#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/url_target.h"
#include "engine/text/font_pool.h"
#include "platform/graphics/font.h"
#include "platform/runtime/object.h"

class TSection;
class TSectionList;

// One font run: where it starts in its block's text, its font, its link and
// the font's metrics as layout needs them for every line. A document has a
// run for every line, so a run holds its font shared and a link only when it
// is one.
class TFontObj : public TObject {
  public:
    // A copy of font, with its metrics.
    TFontObj(TSection* section, int pos, std::unique_ptr<TMyFont> font);
    TFontObj(TSection* section, int pos, const TMyFont& font);
    // The same with a copy of font that finish(TMyFont&) completes before it
    // is shared and the metrics are read.
    template <class Finish>
    TFontObj(TSection* section, int pos, const TMyFont& font, Finish finish)
        : Section(section), Pos(pos) {
        TMyFont finished;
        finished.Assign(font);
        finish(finished);
        TheFont.Set(Document(), finished);
    }
    // The copy for printing and preview: position, script, font (showing the
    // colour the source run showed) and link; not visited, not hovered.
    TFontObj(TSection* section, const TFontObj& source);

    // A document's runs come and go by the ten thousand: they are kept in
    // slabs, which go back whole once their last run is freed (all but one,
    // kept for the next document), so that freeing a document does not hand
    // each run back to the heap on its own.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    void SetVisited(bool value);
    void SetHover(bool value);
    // The link's URL; empty for ordinary text.
    const std::string& GetUrl() const { return UrlTarget ? UrlTarget->Url : NoUrl; }
    // The run's link becomes a copy of link; nil makes it ordinary text.
    void SetUrlTarget(const TUrlTarget* link);
    // The run's font becomes font, or what change(TMyFont&) makes of a copy of
    // the font it has; the metrics follow.
    void SetFont(const TMyFont& font);
    template <class Change>
    void EditFont(Change change) {
        TFontHolder before = TheFont;
        TheFont.Edit(Document(), change);
        FontChanged(std::move(before));
    }
    // The document's defaults changed: rebuilds the font, keeping the colour
    // that the run's link state calls for.
    void RefreshFont();
    // The handle to measure the run's text with: one shared by the document's
    // runs of the same description.
    HFONT MeasureHandle() const { return TheFont.Shared().Face->Font.Handle(); }
    int GetOverhang() const { return Overhang(); }
    int GetHeight(int& desc) const {
        desc = Descent();
        return FontHeight();
    }
    // The metrics of the run's font, as its shared face read them from the
    // screen: cell height plus external leading, cell height (ascent plus
    // descent), overhang and descent.
    int FontHeight() const { return TheFont.Shared().Face->FontHeight; }
    int TextHeight() const { return TheFont.Shared().Face->TextHeight; }
    int Overhang() const { return TheFont.Shared().Face->Overhang; }
    int Descent() const { return TheFont.Shared().Face->Descent; }

    // The document the run's block belongs to; nil before it has joined one.
    TSectionList* Document() const;

    TSection* Section;
    bool Visited = false;
    bool Hover = false;
    // The run is in its document's link list, so that neither listing it
    // again nor freeing it needs a search of that list.
    bool Listed = false;
    // 0 normal, 1 subscript, 2 superscript.
    uint8_t SScript = 0;
    int Pos;
    // The run's font, shared; changed through SetFont and EditFont.
    TFontHolder TheFont;
    // The run's link; nil for ordinary text.
    std::unique_ptr<TUrlTarget> UrlTarget;

  private:
    static inline const std::string NoUrl;
    // Tells the block when the font is another than before.
    void FontChanged(TFontHolder before);
    // Hover colour first, then visited, then the link colour.
    TColor LinkColor(const TSectionList* document) const;
    void ShowLinkState();
};

// The runs of one block, in ascending Pos order; the first starts at 0. A
// list always holds its first run, and holds it in itself: a long document
// has a block, and so a run, for every line, and most blocks have no other.
class TFontList {
  public:
    // What a list holds beyond its first run: the later runs, owned. The
    // block that owns the list keeps what else few of its kind hold in the
    // same room (a kind derived from this), so that a block of one run
    // spends one pointer on all of it.
    struct Rest {
        Rest() = default;
        Rest(const Rest&) = delete;
        Rest& operator=(const Rest&) = delete;
        virtual ~Rest() = default;
        std::vector<std::unique_ptr<TFontObj>> Runs;
    };

    // The list of one run at pos, with a copy of font.
    TFontList(TSection* section, int pos, std::unique_ptr<TMyFont> font)
        : first_(section, pos, std::move(font)) {}
    // The same with a copy of font that finish(TMyFont&) completes first.
    template <class Finish>
    TFontList(TSection* section, int pos, const TMyFont& font, Finish finish)
        : first_(section, pos, font, finish) {}
    // The copy for printing and preview; rest is the room for the later
    // runs, nil to make a plain one when the source has later runs.
    TFontList(TSection* section, const TFontList& source, std::unique_ptr<Rest> rest);
    TFontList(const TFontList&) = delete;
    TFontList& operator=(const TFontList&) = delete;

    int Count() const { return rest_ ? 1 + static_cast<int>(rest_->Runs.size()) : 1; }
    // The runs are the block's to change, whatever the list's constness; an
    // index out of range raises EListError.
    TFontObj* Run(int index) const {
        if (index == 0) return &first_;
        if (!rest_ || static_cast<unsigned>(index - 1) >= rest_->Runs.size()) [[unlikely]]
            IndexError(index);
        return rest_->Runs[static_cast<size_t>(index - 1)].get();
    }
    // Appends run (starting after the last); answers its index. A list
    // without room for later runs makes a plain one.
    int Add(std::unique_ptr<TFontObj> run);
    // Room for count runs in all, once the list has room beyond its first.
    void Reserve(int count);
    // The room beyond the first run; nil while there is none.
    Rest* Extra() const { return rest_.get(); }
    // Gives the list its room beyond the first run, before it has any.
    void SetExtra(std::unique_ptr<Rest> rest);

    void RefreshFonts();
    // The run covering text position pos: the last run starting at or before it.
    TFontObj* RunAt(int pos, int& index) const;
    const TMyFont* FontAt(int pos, int& overhang) const;
    // Characters from pos to the start of the next run after pos; up to leng
    // (the block's length) when no run follows.
    int CharsToNextRun(int pos, int leng) const;

  private:
    [[noreturn]] static void IndexError(int index);
    // The index of the first run starting at or after pos; Count() for none.
    int FirstAtOrAfter(int pos) const;

    std::unique_ptr<Rest> rest_;
    mutable TFontObj first_;
};
