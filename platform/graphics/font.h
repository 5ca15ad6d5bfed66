#pragma once

#include <memory>
#include <string>

#include "platform/graphics/graphics.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/set.h"

// The class library's font: name, size, style, colour, character set and
// pitch; the handle is made on demand. Names resolve to installed families
// with the same metrics: "Times New Roman" to Liberation Serif, "Arial" and
// "MS Sans Serif" to Liberation Sans, "Courier New" to Liberation Mono,
// "Tahoma" to DejaVu Sans; an installed family to itself, a generic name
// ("serif", "monospace", ...) as the font system picks, any other name to
// the default family. A list of names takes its first installed family.
//
// Height is the primary size, in pixels (negative: character height, positive:
// cell height, as in GDI); Size in points is derived at 96 pixels per inch,
// whatever the real screen: Height = -MulDiv(Size, 96, 72).

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

constexpr int FontPixelsPerInch = 96;

class TFont : public TGraphicsObject {
  public:
    // A new font is "MS Sans Serif", 8 points, plain, clWindowText, DEFAULT_CHARSET.
    TFont();
    ~TFont() override;

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name);  // an empty name is ignored
    // Points: -MulDiv(Height, 72, 96); a positive Height gives a negative Size.
    int Size() const;
    void SetSize(int points);
    int Height() const { return height_; }
    void SetHeight(int pixels);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Charset() const { return charset_; }
    void SetCharset(int charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);

    // Copies name, height, style, colour, charset and pitch, then calls OnChange
    // once. Derived fonts extend it (and call this one).
    virtual void Assign(const TFont& source);

    // The font's handle, owned by the font and made again after a change of
    // anything but the colour.
    HFONT Handle() const;
    // The description the handle is made from.
    LOGFONT Description() const;

  private:
    std::string name_ = "MS Sans Serif";
    int height_ = -11;
    TFontStyles style_;
    TColor color_ = clWindowText;
    int charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    // Made on demand, also for a font that is only read.
    mutable std::unique_ptr<TFontHandle> handle_;
};

// The installed family a font name resolves to (see above).
std::string ResolveFontFamily(const std::string& name);
// Forgets every cached face with its measured widths (tests; a font set change).
void ClearFontCache();
// Counts the clearings above: what was read from the faces before a change
// of this number is stale.
unsigned FontCacheGeneration();
