#include "engine/text/font_pool.h"

#include <functional>
#include <iterator>
#include <string>
#include <typeinfo>

#include "engine/document/section_list.h"
#include "platform/graphics/gdi.h"
#include "platform/runtime/sysutils.h"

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

namespace {

bool SameDescription(const TFont& a, const TFont& b) {
    return a.Height() == b.Height() && a.Style() == b.Style() && a.Charset() == b.Charset() &&
           a.Pitch() == b.Pitch() && a.Name() == b.Name();
}

bool SameFont(const TMyFont& a, const TMyFont& b) {
    return a.Color() == b.Color() && a.RelativeSize == b.RelativeSize &&
           a.FixedPitch == b.FixedPitch && SameDescription(a, b);
}

size_t DescriptionHash(const TFont& font) {
    size_t key = std::hash<std::string>()(font.Name());
    for (size_t v : {size_t(font.Height()), size_t(font.Style().Bits()), size_t(font.Charset()),
                     size_t(font.Pitch())})
        key = key * 1000003u ^ v;
    return key;
}

// The metrics of font as the screen shows them.
TEXTMETRIC ScreenMetrics(const TFont& font) {
    HDC dc = GetDC(nullptr);
    HFONT previous = SelectObject(dc, font.Handle());
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    return tm;
}

std::shared_ptr<TRunFace> MakeFace(const TFont& font) {
    auto face = std::make_shared<TRunFace>();
    face->Font.Assign(font);
    const TEXTMETRIC tm = ScreenMetrics(face->Font);
    face->TextHeight = tm.tmHeight;
    face->FontHeight = tm.tmHeight + tm.tmExternalLeading;
    face->Descent = tm.tmDescent;
    face->Overhang = tm.tmOverhang;
    return face;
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
    std::vector<std::shared_ptr<TRunFace>>& bucket = faces_[DescriptionHash(font)];
    for (const std::shared_ptr<TRunFace>& face : bucket)
        if (SameDescription(face->Font, font)) return face;
    bucket.push_back(MakeFace(font));
    return bucket.back();
}

const TFontHolder& FontPool::Intern(const TMyFont& font, RunFaces& faces) {
    if (checkFaces_) {
        checkFaces_ = false;
        if (faces.Renew()) Clear();
    }
    for (const TFontHolder& held : recent_)
        if (held && SameFont(*held, font)) return held;
    TFontHolder& slot = recent_[nextRecent_++ % std::size(recent_)];
    slot = Find(font, faces);
    return slot;
}

size_t FontPool::Hash::operator()(const TMyFont& font) const {
    size_t key = DescriptionHash(font);
    for (size_t v : {size_t(font.Color()), size_t(font.RelativeSize), size_t(font.FixedPitch)})
        key = key * 1000003u ^ v;
    return key;
}

bool FontPool::Same::operator()(const TMyFont& a, const TMyFont& b) const {
    return SameFont(a, b);
}

const TFontHolder& FontPool::Find(const TMyFont& font, RunFaces& faces) {
    auto found = fonts_.find(font);
    if (found != fonts_.end()) return *found;
    auto shared = std::make_unique<TSharedFont>();
    shared->Font.Assign(font);
    shared->Face = faces.For(font);
    return *fonts_.insert(TFontHolder(shared.release())).first;
}

void TFontHolder::Set(TSectionList* document, const TMyFont& font) {
    if (document) {
        *this = document->FontPool.Intern(font, document->RunFaces);
        return;
    }
    auto own = std::make_unique<TSharedFont>();
    own->Font.Assign(font);
    own->Face = MakeFace(font);
    *this = TFontHolder(own.release());
}
