#include "platform/graphics/font.h"

#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/graphics/qt_bridge_p.h"
#include "platform/graphics/screen.h"
#include "platform/runtime/sysutils.h"

// ---- Text at the Qt boundary ------------------------------------------------

QString ToQString(const char* text, int count, int charset) {
    if (count <= 0) return QString();
    bool ascii = true;
    for (int i = 0; i < count && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) return QString::fromLatin1(text, count);
    return QString::fromStdString(
        AnsiToUtf8(std::string(text, static_cast<size_t>(count)), charset));
}

// ---- Faces ------------------------------------------------------------------

namespace {

constexpr size_t MaxCachedWidths = 200000;
constexpr int DefaultPixelHeight = 16;

QFont MakeQFont(const LOGFONT& d, const std::string& family, int pixelSize) {
    QFont font(QString::fromStdString(family));
    font.setPixelSize(std::max(1, pixelSize));
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp(d.lfWeight == 0 ? 400 : d.lfWeight, 100, 900)));
    font.setItalic(d.lfItalic);
    font.setUnderline(d.lfUnderline);
    font.setStrikeOut(d.lfStrikeOut);
    // No kerning: a text's width is the sum of its pieces', which line
    // breaking relies on when it measures a line run by run.
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    if ((d.lfPitchAndFamily & 3) == FIXED_PITCH) {
        font.setFixedPitch(true);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

// The pixel size whose cell (ascent + descent) comes closest to cellHeight
// without exceeding it.
int PixelSizeForCell(const LOGFONT& d, const std::string& family, int cellHeight) {
    QFontMetrics probe(MakeQFont(d, family, 100));
    int probeCell = std::max(1, probe.ascent() + probe.descent());
    int size = std::max(1, static_cast<int>(std::lround(cellHeight * 100.0 / probeCell)));
    for (int i = 0; i < 4 && size > 1; ++i) {
        QFontMetrics m(MakeQFont(d, family, size));
        if (m.ascent() + m.descent() <= cellHeight) break;
        --size;
    }
    return size;
}

// A description as the face cache tells faces apart.
struct FaceKey {
    LOGFONT d;
    bool operator==(const FaceKey& o) const {
        return d.lfHeight == o.d.lfHeight && d.lfWidth == o.d.lfWidth &&
               d.lfWeight == o.d.lfWeight && d.lfItalic == o.d.lfItalic &&
               d.lfUnderline == o.d.lfUnderline && d.lfStrikeOut == o.d.lfStrikeOut &&
               d.lfCharSet == o.d.lfCharSet && d.lfPitchAndFamily == o.d.lfPitchAndFamily &&
               d.lfFaceName == o.d.lfFaceName;
    }
};

struct FaceKeyHash {
    size_t operator()(const FaceKey& k) const {
        const LOGFONT& d = k.d;
        size_t h = std::hash<std::string>{}(d.lfFaceName);
        for (int v : {d.lfHeight, d.lfWidth, d.lfWeight,
                      int(d.lfItalic) | int(d.lfUnderline) << 1 | int(d.lfStrikeOut) << 2,
                      d.lfCharSet, d.lfPitchAndFamily})
            h = h * 1000003u ^ static_cast<size_t>(static_cast<unsigned>(v));
        return h;
    }
};

std::unordered_map<FaceKey, std::shared_ptr<TFontFace>, FaceKeyHash>& FaceCache() {
    static std::unordered_map<FaceKey, std::shared_ptr<TFontFace>, FaceKeyHash> cache;
    return cache;
}

std::shared_ptr<TFontFace> MakeFace(const LOGFONT& d) {
    EnsureGuiApplication();
    auto face = std::make_shared<TFontFace>();
    face->description = d;
    face->family = d.lfFaceName;
    int pixelSize = d.lfHeight < 0   ? -d.lfHeight
                    : d.lfHeight > 0 ? PixelSizeForCell(d, face->family, d.lfHeight)
                                     : DefaultPixelHeight;
    face->font = MakeQFont(d, face->family, pixelSize);
    face->aliasedFont = face->font;
    face->aliasedFont.setStyleStrategy(QFont::NoAntialias);
    face->metrics = std::make_unique<QFontMetrics>(face->font);
    face->metricsF = std::make_unique<QFontMetricsF>(face->font);

    const QFontMetrics& m = *face->metrics;
    TEXTMETRIC& tm = face->tm;
    tm.tmAscent = m.ascent();
    tm.tmDescent = m.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - pixelSize);
    tm.tmExternalLeading = std::max(0, m.leading());
    tm.tmAveCharWidth = m.averageCharWidth();
    tm.tmMaxCharWidth = m.maxWidth();
    tm.tmWeight = d.lfWeight == 0 ? FW_NORMAL : d.lfWeight;
    tm.tmOverhang = 0;
    tm.tmItalic = d.lfItalic;
    tm.tmUnderlined = d.lfUnderline;
    tm.tmStruckOut = d.lfStrikeOut;
    bool fixed = QFontInfo(face->font).fixedPitch();
    tm.tmPitchAndFamily = fixed ? 0 : TMPF_FIXED_PITCH;
    tm.tmCharSet = d.lfCharSet;
    return face;
}

}  // namespace

int TFontFace::Measure(unsigned char byte) {
    const char c = static_cast<char>(byte);
    const int advance = metrics->horizontalAdvance(ToQString(&c, 1, description.lfCharSet));
    // A control byte stays unmeasured: texts with one are measured whole.
    if (byte >= 0x20) advances_[byte] = advance;
    return advance;
}

int TFontFace::WholeWidth(const char* text, int count) {
    std::string_view key(text, static_cast<size_t>(count));
    auto it = wholeWidths_.find(key);
    if (it != wholeWidths_.end()) return it->second;
    int width = metrics->horizontalAdvance(ToQString(text, count, description.lfCharSet));
    if (wholeWidths_.size() >= MaxCachedWidths) wholeWidths_.clear();
    wholeWidths_.emplace(std::string(key), width);
    return width;
}

int TFontFace::Width(const char* text, int count) {
    if (count <= 0) return 0;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int advance = advances_[byte];
        if (advance == Unmeasured) {
            if (byte < 0x20) return WholeWidth(text, count);
            advance = Measure(byte);
        }
        width += advance;
    }
    return width;
}

int TFontFace::Fit(const char* text, int count, int maxWidth, int& fitWidth) {
    int width = 0;
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int advance = advances_[byte];
        if (advance < 0) {
            if (advance == Unmeasured && byte >= 0x20) advance = Measure(byte);
            // A control byte makes the text one to be measured whole, and a
            // negative advance makes widths that do not grow with the count.
            if (advance < 0) return FitByWidths(text, count, maxWidth, fitWidth);
        }
        if (width + advance > maxWidth) {
            fitWidth = width;
            return i;
        }
        width += advance;
    }
    fitWidth = width;
    return count;
}

// By Width of ever longer beginnings: the probe doubles from 1 until one does
// not fit, then halves the gap, so a long text is measured over about the
// length that fits.
int TFontFace::FitByWidths(const char* text, int count, int maxWidth, int& fitWidth) {
    int fit = 0;
    fitWidth = 0;
    int fail = count + 1;
    for (int probe = 1; probe <= count; probe = std::min(probe * 2, count)) {
        const int w = Width(text, probe);
        if (w > maxWidth) {
            fail = probe;
            break;
        }
        fit = probe;
        fitWidth = w;
        if (probe == count) break;
    }
    while (fail - fit > 1) {
        const int mid = fit + (fail - fit) / 2;
        const int w = Width(text, mid);
        if (w <= maxWidth) {
            fit = mid;
            fitWidth = w;
        } else {
            fail = mid;
        }
    }
    return fit;
}

const QRawFont& TFontFace::RawFont() {
    if (!rawMade_) {
        raw_ = QRawFont::fromFont(font);
        rawMade_ = true;
    }
    return raw_;
}

uint32_t TFontFace::Glyph(unsigned char byte) {
    if (!glyphKnown_[byte]) {
        glyphKnown_[byte] = true;
        glyphs_[byte] = 0;
        const QRawFont& raw = RawFont();
        const char c = static_cast<char>(byte);
        const QString s = ToQString(&c, 1, description.lfCharSet);
        // A character without an advance of its own (the soft hyphen) is one
        // Qt's layout shows only where it wants to: it is left to the layout.
        if (raw.isValid() && byte >= 0x20 && s.size() == 1 && raw.supportsCharacter(s[0]) &&
            Advance(byte) > 0) {
            const QList<quint32> indexes = raw.glyphIndexesForString(s);
            if (indexes.size() == 1) glyphs_[byte] = indexes[0];
        }
    }
    return glyphs_[byte];
}

std::shared_ptr<TFontFace> FaceFor(const LOGFONT& description) {
    // Faces are told apart by the family their name resolves to: the names
    // of a page that no installed family has all share the default's faces.
    FaceKey key{description};
    key.d.lfFaceName = ResolveFontFamily(description.lfFaceName.empty() ? "MS Sans Serif"
                                                                        : description.lfFaceName);
    auto& cache = FaceCache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto face = MakeFace(key.d);
    cache.emplace(std::move(key), face);
    return face;
}

namespace {
unsigned fontCacheGeneration = 0;
}

void ClearFontCache() {
    FaceCache().clear();
    ++fontCacheGeneration;
}

unsigned FontCacheGeneration() {
    return fontCacheGeneration;
}

TFontHandle::TFontHandle(const LOGFONT& description)
    : Description(description), Face(FaceFor(description)) {}
TFontHandle::~TFontHandle() = default;

HFONT CreateFontIndirect(const LOGFONT& description) {
    return new TFontHandle(description);
}

// ---- TFont ------------------------------------------------------------------

TFont::TFont() = default;
TFont::~TFont() = default;

void TFont::SetName(const std::string& name) {
    if (name.empty() || name == name_) return;
    name_ = name;
    handle_.reset();
    Changed();
}

int TFont::Size() const {
    return -MulDiv(height_, 72, FontPixelsPerInch);
}

void TFont::SetSize(int points) {
    SetHeight(-MulDiv(points, FontPixelsPerInch, 72));
}

void TFont::SetHeight(int pixels) {
    if (pixels == height_) return;
    height_ = pixels;
    handle_.reset();
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    handle_.reset();
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset == charset_) return;
    charset_ = charset;
    handle_.reset();
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    handle_.reset();
    Changed();
}

void TFont::Assign(const TFont& source) {
    if (&source == this) return;
    bool described = name_ != source.name_ || height_ != source.height_ ||
                     style_ != source.style_ || charset_ != source.charset_ ||
                     pitch_ != source.pitch_;
    name_ = source.name_;
    height_ = source.height_;
    style_ = source.style_;
    color_ = source.color_;
    charset_ = source.charset_;
    pitch_ = source.pitch_;
    if (described) handle_.reset();
    Changed();
}

LOGFONT TFont::Description() const {
    LOGFONT d;
    d.lfHeight = height_;
    d.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    d.lfItalic = style_.Contains(fsItalic);
    d.lfUnderline = style_.Contains(fsUnderline);
    d.lfStrikeOut = style_.Contains(fsStrikeOut);
    d.lfCharSet = charset_;
    d.lfPitchAndFamily = pitch_ == fpFixed      ? FIXED_PITCH
                         : pitch_ == fpVariable ? VARIABLE_PITCH
                                                : DEFAULT_PITCH;
    d.lfFaceName = name_;
    return d;
}

HFONT TFont::Handle() const {
    if (!handle_) handle_ = std::make_unique<TFontHandle>(Description());
    return handle_.get();
}
