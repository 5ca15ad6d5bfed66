#include "engine/font_runs.h"

#include <iterator>
#include <typeinfo>

#include "engine/section_list.h"
#include "engine/text_section.h"
#include "platform/gdi.h"
#include "platform/sysutils.h"

void TMyFont::Assign(const TFont& source) {
    // Runs copy engine fonts all the time: the exact type answers without a
    // walk of the class hierarchy.
    const auto* my = typeid(source) == typeid(TMyFont) ? static_cast<const TMyFont*>(&source)
                                                       : dynamic_cast<const TMyFont*>(&source);
    if (my) {
        RelativeSize = my->RelativeSize;
        FixedPitch = my->FixedPitch;
    }
    TFont::Assign(source);
}

void TMyFont::SetRelativeSize(const TSectionList* document, int twelfths) {
    RelativeSize = twelfths;
    SetSize(MulDiv(document->FontSize, twelfths, 12));
}

void TMyFont::ApplyDocument(const TSectionList* document, TColor color) {
    SetName(FixedPitch ? document->PreFontName : document->FontName);
    SetCharset(document->Charset);
    SetSize(MulDiv(document->FontSize, RelativeSize, 12));
    SetColor(color | PaletteRelativeFlag);
}

TFontObj::TFontObj(TSection* section, int pos, std::unique_ptr<TMyFont> font)
    : Section(section), Pos(pos) {
    font_.Assign(*font);
    WatchFont();
}

TFontObj::TFontObj(TSection* section, int pos, const TMyFont& font) : Section(section), Pos(pos) {
    font_.Assign(font);
    WatchFont();
}

void TFontObj::WatchFont() {
    font_.OnChange = [this](TObject*) { ReadMetrics(); };
    ReadMetrics();
}

TFontObj::TFontObj(TSection* section, const TFontObj& source)
    : Section(section), Pos(source.Pos), SScript(source.SScript) {
    font_.Assign(*source.TheFont);
    UrlTarget.Assign(source.UrlTarget.Url, source.UrlTarget.Target);
    ReadMetrics();
}

TSectionList* TFontObj::Document() const {
    return Section ? Section->Owner : nullptr;
}

TColor TFontObj::LinkColor(const TSectionList* document) const {
    if (Hover) return document->HoverColor;
    if (Visited) return document->VisitedColor;
    return document->HotSpotColor;
}

void TFontObj::ShowLinkState() {
    if (const TSectionList* document = Document())
        TheFont->SetColor(LinkColor(document) | PaletteRelativeFlag);
}

void TFontObj::SetVisited(bool value) {
    if (Visited == value) return;
    Visited = value;
    ShowLinkState();
}

void TFontObj::SetHover(bool value) {
    if (Hover == value) return;
    Hover = value;
    ShowLinkState();
}

void TFontObj::RefreshFont() {
    const TSectionList* document = Document();
    if (!document) return;
    // A visited (or hovered) link keeps showing so after the defaults change.
    const TColor color = GetUrl().empty() ? document->FontColor : LinkColor(document);
    TheFont->ApplyDocument(document, color);
}

namespace {

bool SameDescription(const TFont& a, const TFont& b) {
    return a.Height() == b.Height() && a.Style() == b.Style() && a.Charset() == b.Charset() &&
           a.Pitch() == b.Pitch() && a.Name() == b.Name();
}

// The metrics of font as the screen shows them.
TEXTMETRIC ScreenMetrics(TFont& font) {
    HDC dc = GetDC(nullptr);
    HFONT previous = SelectObject(dc, font.Handle());
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return tm;
}

}  // namespace

std::shared_ptr<TRunFace> RunFaces::For(const TFont& font) {
    for (const std::shared_ptr<TRunFace>& face : recent_)
        if (face && SameDescription(face->Font, font)) return face;
    std::shared_ptr<TRunFace> face = Find(font);
    recent_[nextRecent_++ % std::size(recent_)] = face;
    return face;
}

std::shared_ptr<TRunFace> RunFaces::Find(const TFont& font) {
    size_t key = std::hash<std::string>()(font.Name());
    for (size_t v : {size_t(font.Height()), size_t(font.Style().Bits()), size_t(font.Charset()),
                     size_t(font.Pitch())})
        key = key * 1000003u ^ v;
    std::vector<std::shared_ptr<TRunFace>>& bucket = faces_[key];
    for (const std::shared_ptr<TRunFace>& face : bucket)
        if (SameDescription(face->Font, font)) return face;
    auto face = std::make_shared<TRunFace>();
    face->Font.Assign(font);
    const TEXTMETRIC tm = ScreenMetrics(face->Font);
    face->TextHeight = tm.tmHeight;
    face->FontHeight = tm.tmHeight + tm.tmExternalLeading;
    face->Descent = tm.tmDescent;
    face->Overhang = tm.tmOverhang;
    bucket.push_back(face);
    return face;
}

void TFontObj::ReadMetrics() {
    if (TSectionList* document = Document()) {
        face_ = document->RunFaces.For(*TheFont);
        faceVersion_ = TheFont->Version();
        TextHeight = face_->TextHeight;
        FontHeight = face_->FontHeight;
        Descent = face_->Descent;
        Overhang = face_->Overhang;
        return;
    }
    face_.reset();
    const TEXTMETRIC tm = ScreenMetrics(*TheFont);
    TextHeight = tm.tmHeight;
    FontHeight = tm.tmHeight + tm.tmExternalLeading;
    Descent = tm.tmDescent;
    Overhang = tm.tmOverhang;
}

HFONT TFontObj::MeasureHandle() {
    if (face_ && faceVersion_ == TheFont->Version()) return face_->Font.Handle();
    return TheFont->Handle();
}

TFontList::TFontList(TSection* section, const TFontList& source) {
    for (int i = 0; i < source.Count(); ++i)
        Add(std::make_unique<TFontObj>(section, *source.Run(i)));
}

void TFontList::RefreshFonts() {
    for (int i = 0; i < Count(); ++i) Run(i)->RefreshFont();
}

int TFontList::FirstAtOrAfter(int pos) const {
    // The runs are in ascending Pos order: a long block with many runs is
    // asked for every line and every piece of text.
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (Run(mid)->Pos < pos)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

TFontObj* TFontList::RunAt(int pos, int& index) const {
    const int n = Count();
    const int i = FirstAtOrAfter(pos);
    if (i < n) {
        // A run starting exactly at pos covers it; otherwise the one before does. With runs at 0,
        // 10 and 25, pos 10 gives index 1, and pos 12 finds 2 and steps back to 1.
        index = (Run(i)->Pos > pos && i > 0) ? i - 1 : i;
        return Run(index);
    }
    // No run starts at or after pos, so the last one covers it.
    index = n - 1;
    return Run(index);
}

TMyFont* TFontList::FontAt(int pos, int& overhang) const {
    int index;
    TFontObj* run = RunAt(pos, index);
    overhang = run->Overhang;
    return run->TheFont.get();
}

int TFontList::CharsToNextRun(int pos, int leng) const {
    const int n = Count();
    const int i = FirstAtOrAfter(pos);
    if (i < n) {
        int next = i;
        // A run starting at pos is not the next one. With runs at 0, 10 and 25 and leng 40, pos 10
        // gives 15, pos 12 gives 13, and pos 25 gives 15, up to the end of the block.
        if (Run(i)->Pos == pos) ++next;
        return next < n ? Run(next)->Pos - pos : leng - pos;
    }
    return leng - pos;
}
