#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/graphics/font.h"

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
        generation_ = FontCacheGeneration();
    }
    // Between two documents: the faces stay for the next one while the font
    // system's faces they were read from stay and they are few, so a page
    // does not read the metrics of its handful of fonts again. Answers
    // whether they were forgotten.
    bool Renew() {
        if (generation_ == FontCacheGeneration() && faces_.size() <= MaxKept) return false;
        Clear();
        return true;
    }

  private:
    static constexpr size_t MaxKept = 64;
    std::shared_ptr<TRunFace> Find(const TFont& font);

    std::unordered_map<size_t, std::vector<std::shared_ptr<TRunFace>>> faces_;
    // The faces asked for last: text switches back and forth between a few
    // fonts, which are found here without hashing the name.
    std::shared_ptr<TRunFace> recent_[4];
    unsigned nextRecent_ = 0;
    unsigned generation_ = FontCacheGeneration();
};

// One font as the runs and blocks of a document share it: never changed once
// made, with the face that holds its metrics and measuring handle. The
// engine works on one thread, so the count of its holders is a plain one.
struct TSharedFont {
    TMyFont Font;
    std::shared_ptr<TRunFace> Face;
    mutable unsigned Holders = 0;
};

// A shared font held by a run, a block or the pool, reached as through a
// pointer to a font that cannot be changed in place: a change makes the
// changed font and holds that one instead, so what others hold stays as it
// was. The last holder to let go frees the font, so a print copy keeps its
// fonts when the document they came from is cleared.
class TFontHolder {
  public:
    TFontHolder() = default;
    // Holds font, made with new.
    explicit TFontHolder(const TSharedFont* font) : font_(font) { Hold(); }
    TFontHolder(const TFontHolder& other) : font_(other.font_) { Hold(); }
    TFontHolder(TFontHolder&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
    TFontHolder& operator=(const TFontHolder& other) {
        if (font_ != other.font_) {
            TFontHolder kept(other);
            std::swap(font_, kept.font_);
        }
        return *this;
    }
    TFontHolder& operator=(TFontHolder&& other) noexcept {
        std::swap(font_, other.font_);
        return *this;
    }
    ~TFontHolder() {
        if (font_ && --font_->Holders == 0) delete font_;
    }

    const TMyFont* operator->() const { return &font_->Font; }
    const TMyFont& operator*() const { return font_->Font; }
    const TMyFont* get() const { return font_ ? &font_->Font : nullptr; }
    explicit operator bool() const { return font_ != nullptr; }
    const TSharedFont& Shared() const { return *font_; }

    // Holds the font equal to font: the document's shared one, or one of its
    // own, with the metrics read from the screen, without a document.
    void Set(TSectionList* document, const TMyFont& font);
    // Holds what change makes of a copy of the font held now.
    template <class Change>
    void Edit(TSectionList* document, Change change) {
        TMyFont font;
        font.Assign(**this);
        change(font);
        Set(document, font);
    }

  private:
    void Hold() const {
        if (font_) ++font_->Holders;
    }

    const TSharedFont* font_ = nullptr;
};

// The document's fonts, each distinct one held once. A long document has a
// run and a block for every line but only a handful of fonts, so the runs
// hold a shared font instead of a copy each. Fonts differ by everything a run
// shows or rebuilds them from: name, height, style, charset, pitch, colour,
// relative size and the fixed-pitch flag.
class FontPool {
  public:
    // The shared font equal to font, made on first use with its face from faces.
    const TFontHolder& Intern(const TMyFont& font, RunFaces& faces);
    // Forgets every font; runs and blocks keep the ones they hold.
    void Clear() {
        fonts_.clear();
        for (auto& font : recent_) font = TFontHolder();
    }
    // Between two documents: the fonts stay for the next one if they are
    // few and, as the next one first asks for a font, their faces still hold.
    void Renew() {
        if (fonts_.size() > MaxKept) Clear();
        checkFaces_ = true;
    }

  private:
    static constexpr size_t MaxKept = 256;
    // The set is searched by a font itself.
    struct Hash {
        using is_transparent = void;
        size_t operator()(const TMyFont& font) const;
        size_t operator()(const TFontHolder& held) const { return (*this)(*held); }
    };
    struct Same {
        using is_transparent = void;
        bool operator()(const TMyFont& a, const TMyFont& b) const;
        bool operator()(const TMyFont& a, const TFontHolder& b) const { return (*this)(a, *b); }
        bool operator()(const TFontHolder& a, const TMyFont& b) const { return (*this)(*a, b); }
        bool operator()(const TFontHolder& a, const TFontHolder& b) const {
            return (*this)(*a, *b);
        }
    };

    const TFontHolder& Find(const TMyFont& font, RunFaces& faces);

    std::unordered_set<TFontHolder, Hash, Same> fonts_;
    // The fonts asked for last, found without hashing the name: a document
    // switches between few fonts, and its lines mostly start in the same one.
    TFontHolder recent_[8];
    unsigned nextRecent_ = 0;
    // A new document's first font checks that the faces still hold.
    bool checkFaces_ = false;
};
