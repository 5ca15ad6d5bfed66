#include "engine/text/text_section.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/token_obj.h"
#include "platform/runtime/sysutils.h"

using namespace TextCodes;

namespace {

// A token's characters and positions while the blank rules edit them. The
// common case only drops a leading character, so editing copies are made
// only inside NOBR.
struct TokenPiece {
    const char* text;
    const int* positions;
    int length;

    char First() const { return text[0]; }
    void DropFirst() {
        ++text;
        ++positions;
        --length;
    }
};

bool IsBlank(char ch) {
    return ch == ' ';
}

// The no-break rules: a blank before or after a NoBreakChar makes it
// redundant, and so does a second NoBreakChar; what remains becomes 160.
void CollapseNoBreakChars(TokenPiece& piece, std::string& text, std::vector<int>& positions) {
    std::string t(piece.text, piece.length);
    std::vector<int> p(piece.positions, piece.positions + piece.length);
    auto filter = [&](auto drop) {
        std::string t2;
        std::vector<int> p2;
        for (size_t i = 0; i < t.size(); ++i) {
            if (drop(t2, i)) continue;
            t2.push_back(t[i]);
            p2.push_back(p[i]);
        }
        t.swap(t2);
        p.swap(p2);
    };
    // A blank followed by NoBreakChar: the NoBreakChar goes (checked against
    // what is kept, so a chain after one blank goes entirely).
    filter([&](const std::string& kept, size_t i) {
        return t[i] == NoBreakChar && !kept.empty() && IsBlank(kept.back());
    });
    // Two NoBreakChar in a row: the first goes.
    filter([&](const std::string&, size_t i) {
        return t[i] == NoBreakChar && i + 1 < t.size() && t[i + 1] == NoBreakChar;
    });
    // NoBreakChar followed by a blank: the NoBreakChar goes.
    filter([&](const std::string&, size_t i) {
        return t[i] == NoBreakChar && i + 1 < t.size() && IsBlank(t[i + 1]);
    });
    std::replace(t.begin(), t.end(), NoBreakChar, NoBreakSpace);
    text.swap(t);
    positions.swap(p);
    piece = {text.data(), positions.data(), static_cast<int>(text.size())};
}

}  // namespace

namespace {

// A new block's first run takes the builder's style; the script the builder
// was in ends with the block before.
TFontStyles StartStyle(TSectionList* document) {
    document->BuildState.CurrentScript = 0;
    return document->BuildState.CurrentStyle;
}

}  // namespace

TSection::TSection(TSectionList* document, int level, const TMyFont& font,
                   const TUrlTarget* urlTarget, int justify)
    : TSectionBase(document), Fonts(this, 0, font, [style = StartStyle(document)](TMyFont& f) {
          f.SetStyle(f.Style() + style);
      }) {
    TFontObj* run = Fonts.Run(0);
    if (urlTarget && !urlTarget->Url.empty()) {
        run->SetUrlTarget(urlTarget);
        ListLink(run);
    }
    ListLevel = static_cast<int8_t>(std::clamp(level, 0, 127));
    Justify = static_cast<uint8_t>(justify);
}

TSection::TSection(TSectionList* owner, const TSection& source)
    : TSectionBase(owner, source),
      BuffSize(source.BuffSize),
      Fonts(this, source.Fonts,
            source.more() ? std::make_unique<More>(owner, *source.more()) : nullptr),
      ListLevel(source.ListLevel),
      Justify(source.Justify),
      ListType(source.ListType),
      ClearAttr(source.ClearAttr),
      keepsPositions_(false) {
    CursorCount = source.CursorCount;
    if (BuffSize > 0) {
        Buff = new char[BuffSize];
        std::memcpy(Buff, source.Buff, CursorCount);
    }
}

TSection::~TSection() {
    if (!buffPooled_) delete[] Buff;
    // Link runs leave the document's link list with their block, so a block
    // dropped before the document is cleared leaves nothing dangling.
    // A run that gave up its link may still be listed: the flag tells, not
    // the link. A block freed before the document is cleared is mostly among
    // the last ones built, so the search runs from the end of the list.
    TSectionList* document = Owner;
    if (document && document->LinkList && document->LinkList->Count() > 0) {
        TList& links = *document->LinkList;
        for (int i = 0; i < Fonts.Count(); ++i) {
            TFontObj* run = Fonts.Run(i);
            if (document->ActiveLink == run) document->ActiveLink = nullptr;
            if (!run->Listed) continue;
            for (int k = links.Count() - 1; k >= 0; --k)
                if (links.Items(k) == run) {
                    links.Delete(k);
                    break;
                }
        }
    }
}

void TSection::ListLink(TFontObj* run) {
    if (run->Listed || !Owner || !Owner->LinkList) return;
    Owner->LinkList->Add(run);
    run->Listed = true;
}

TSection::Objects::Objects(TSectionList* owner, const Objects& source)
    : Images(owner, source.Images) {
    for (int i = 0; i < source.FormControls.Count(); ++i)
        FormControls.Add(source.FormControls.Items(i));
}

TSection::More::More(TSectionList* owner, const More& source) : FirstFont(source.FirstFont) {
    if (source.Objs) Objs = std::make_unique<Objects>(owner, *source.Objs);
}

TSection::More& TSection::MoreToFill() {
    if (!more()) Fonts.SetExtra(std::make_unique<More>());
    return *more();
}

TSection::Objects& TSection::ObjectsToFill() {
    More& m = MoreToFill();
    if (!m.Objs) m.Objs = std::make_unique<Objects>();
    return *m.Objs;
}

void TSection::RunFontChanged(const TFontObj& run, TFontHolder before) {
    if (&run != Fonts.Run(0)) return;
    if (const More* m = more(); m && m->FirstFont) return;
    MoreToFill().FirstFont = std::move(before);
}

void TSection::ClearLines() {
    Lines.count_ = 0;
    if (More* m = more()) m->Lines.clear();
}

LineRec& TSection::AddLine(const LineRec& line) {
    if (Lines.count_++ == 0) {
        Lines.first_ = line;
        return Lines.first_;
    }
    std::vector<LineRec>& rest = MoreToFill().Lines;
    if (rest.empty()) rest.reserve(4);
    rest.push_back(line);
    return rest.back();
}

TFontObj* TSection::AddRun(std::unique_ptr<TFontObj> run) {
    MoreToFill();
    // A block with a second run mostly gets several more.
    if (Fonts.Count() == 1) Fonts.Reserve(8);
    return Fonts.Run(Fonts.Add(std::move(run)));
}

const TImageObjList TSection::noImages_{};
const TFormControlList TSection::noControls_{};

std::unique_ptr<TSectionBase> TSection::CreateClone(TSectionList* owner) const {
    return std::make_unique<TSection>(owner, *this);
}

bool TSection::NoBreakMode() const {
    return Owner && Owner->BuildState.NoBreakMode;
}

void TSection::SetClear(const TAttributeList& attributes) {
    TAttribute* a = nullptr;
    if (!attributes.Find(AttrClear, a)) return;
    const std::string value = LowerCase(a->Text.substr(0, 15));
    if (value == "left")
        ClearAttr = 1;
    else if (value == "right")
        ClearAttr = 2;
    else
        ClearAttr = 3;
}

void TSection::AddChar(char ch, int sourcePos) {
    TokenObj token;
    token.AddChar(ch, sourcePos);
    AddTokenObj(token);
}

bool TSection::OnlyFloats() const {
    const int n = Length();
    if (n == 0) return false;
    // The characters only grow at the end: those already found to be floats
    // are not looked at again, or a row of thousands of floating pictures
    // would look at every one before each blank.
    // Without objects the first character is text.
    if (!objects()) return false;
    int& prefix = objects()->FloatsPrefix;
    for (int i = std::min(prefix, n); i < n; ++i) {
        const char ch = Buff[i];
        const TFloatingObj* obj =
            ch == ObjectChar || ch == NoBreakObjectChar ? Images().ObjectAt(i) : nullptr;
        if (!obj || !obj->IsFloat()) {
            prefix = i;
            return false;
        }
    }
    prefix = n;
    return true;
}

void TSection::AddTokenObj(const TokenObj& token) {
    TokenPiece piece{token.Text().data(), token.Positions(), token.Length()};
    // An empty token.
    if (piece.length == 0) return;
    const int len = Length();
    const char last = len > 0 ? Buff[len - 1] : 0;
    std::string editedText;
    std::vector<int> editedPositions;
    if (!NoBreakMode()) {
        // A blank never follows the block's start or another blank.
        if ((len == 0 || IsBlank(last)) && IsBlank(piece.First())) piece.DropFirst();
    } else {
        // Nor does a no-break blank.
        if ((len == 0 || last == NoBreakChar || IsBlank(last) || last == NoBreakSpace) &&
            piece.First() == NoBreakChar)
            piece.DropFirst();
        // A no-break character beside a blank or another one goes; the rest become 160.
        if (piece.length > 0) CollapseNoBreakChars(piece, editedText, editedPositions);
    }
    // Floating objects do not count as text: a blank after them is leading.
    if (piece.length > 0 && (IsBlank(piece.First()) || piece.First() == NoBreakSpace) &&
        OnlyFloats())
        piece.DropFirst();
    if (piece.length == 0) return;
    // The characters join the buffer with their source positions.
    AppendChars(piece.text, piece.positions, piece.length);
}

void TSection::AppendChars(const char* text, const int* positions, int n) {
    const int len = Length();
    const int newLength = len + n;
    // Doubling keeps appending linear for a block of any length; the hundred
    // spare characters spare a short block its early steps.
    if (newLength + 1 > BuffSize) GrowBuffer(std::max(newLength + 100, 2 * BuffSize));
    std::memcpy(Buff + len, text, n);
    // Positions are kept only while the block is built; a print copy has none.
    if (keepsPositions_ && n > 0) {
        // A stretch of characters from consecutive source positions needs one
        // entry, not one per character; the last entry covers the characters
        // up to the end, and the first one the block keeps itself.
        auto add = [this](int textPos, int sourcePos) {
            MoreToFill().Index.push_back({textPos, sourcePos});
        };
        if (len == 0) {
            firstSourcePos_ = positions[0];
        } else {
            const More* m = more();
            const IndexObj last =
                m && !m->Index.empty() ? m->Index.back() : IndexObj{0, firstSourcePos_};
            if (positions[0] != last.SourcePos + (len - last.TextPos)) add(len, positions[0]);
        }
        for (int j = 1; j < n; ++j)
            if (positions[j] != positions[j - 1] + 1) add(len + j, positions[j]);
    }
    CursorCount = newLength;
}

void TSection::GrowBuffer(int size) {
    if (size <= BuffSize) return;
    MoveText(new char[size], size, false);
}

void TSection::MoveText(char* buff, int size, bool pooled) {
    if (Buff) std::memcpy(buff, Buff, Length());
    if (!buffPooled_) delete[] Buff;
    Buff = buff;
    BuffSize = size;
    buffPooled_ = pooled;
}

int TSection::SourcePosition(int i) const {
    // The last entry starting at or before i.
    int lo = 0;
    int hi = IndexCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GetIndexObj(mid).TextPos <= i)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0) return 0;
    const IndexObj e = GetIndexObj(lo - 1);
    return e.SourcePos + (i - e.TextPos);
}

void TSection::AddPlaceholderIfEmpty(int sourcePos) {
    if (Length() > 0) return;
    // A letter first, so that the blank rule cannot drop it.
    AddChar('X', sourcePos);
    Buff[Length() - 1] = ' ';
}

namespace {

// The builder's current font changed: the last run takes it while it has no
// character yet, else a new run starts with it and with link.
TFontObj* StartRun(TSection& block, const TMyFont& font, const TUrlTarget* link) {
    TSectionList* document = block.Owner;
    const BuildState& state = document->BuildState;
    const bool script = state.CurrentScript == 1 || state.CurrentScript == 2;
    TFontList& fonts = block.Fonts;
    TFontObj* last = fonts.Run(fonts.Count() - 1);
    TFontObj* run = last;
    if (last->Pos == block.Length()) {
        // The run has no character yet: it simply takes the new font.
        run->EditFont([&](TMyFont& f) {
            f.Assign(font);
            f.SetStyle(f.Style() + state.CurrentStyle);
            if (script) f.SetRelativeSize(document, MulDiv(f.RelativeSize, 3, 4));
        });
    } else {
        // The font is complete before the run reads its metrics, once.
        run =
            block.AddRun(std::make_unique<TFontObj>(&block, block.Length(), font, [&](TMyFont& f) {
                f.SetStyle(f.Style() + state.CurrentStyle);
                if (script) f.SetRelativeSize(document, MulDiv(f.RelativeSize, 3, 4));
            }));
        run->SetUrlTarget(link);
    }
    run->SScript = state.CurrentScript;
    return run;
}

}  // namespace

void TSection::StartFontRun(const TMyFont& font) {
    // A link continues across font changes.
    StartRun(*this, font, Fonts.Run(Fonts.Count() - 1)->UrlTarget.get());
}

void TSection::SetLink(THtmlSymbol sy, const TMyFont& font, const TUrlTarget* urlTarget) {
    const TUrlTarget* link = sy == AttrHref ? urlTarget : nullptr;
    TFontObj* run = StartRun(*this, font, link);
    // A reused run gives up the link it had.
    run->SetUrlTarget(link);
    // A reused run may already be listed (a link that received no text).
    if (link) ListLink(run);
}

void TSection::AddObjectChar(char normal, char noBreak, int sourcePos) {
    AddChar(NoBreakMode() ? noBreak : normal, sourcePos);
}

TImageObj* TSection::AddImage(const TAttributeList* attributes, TCell* cell, int sourcePos) {
    auto owned = std::make_unique<TImageObj>(Length(), attributes);
    TImageObj* image = owned.get();
    image->Cell = cell;
    ObjectsToFill().Images.Add(std::move(owned));
    AddObjectChar(ObjectChar, NoBreakObjectChar, sourcePos);
    return image;
}

void TSection::AddPanel(const TAttributeList* attributes, TCell* cell, int sourcePos) {
    ObjectsToFill().Images.Add(std::make_unique<TPanelObj>(Owner, Length(), attributes, cell));
    AddObjectChar(ObjectChar, NoBreakObjectChar, sourcePos);
}

TFormControlObj* TSection::AddFormControl(THtmlSymbol sy, const TAttributeList* attributes,
                                          TCell* cell, int sourcePos) {
    TSectionList* document = Owner;
    const int pos = Length();
    TAttribute* a = nullptr;
    TFormControlObj* control = nullptr;
    std::string type;
    if (sy == TagInput) {
        if (attributes && attributes->Find(AttrType, a)) type = LowerCase(a->Text.substr(0, 20));
        if (type == "submit" || type == "reset" || type == "button")
            control = &MakeFormControl<TButtonFormControlObj>(document, pos, attributes, type);
        else if (type == "radio")
            control = &MakeFormControl<TRadioButtonFormControlObj>(document, pos, attributes, cell);
        else if (type == "checkbox")
            control = &MakeFormControl<TCheckBoxFormControlObj>(document, pos, attributes);
        else if (type == "hidden")
            control = &MakeFormControl<THiddenFormControlObj>(document, pos, attributes);
        else if (type == "image")
            control = &MakeFormControl<TImageFormControlObj>(document, pos, attributes);
        else
            control = &MakeFormControl<TEditFormControlObj>(document, pos, attributes, type);
    } else if (sy == TagSelect) {
        const bool multiple = attributes && attributes->Find(AttrMultiple, a);
        const bool tall = attributes && attributes->Find(AttrSize, a) && a->Value > 1;
        if (multiple || tall)
            control = &MakeFormControl<TListBoxFormControlObj>(document, pos, attributes);
        else
            control = &MakeFormControl<TComboFormControlObj>(document, pos, attributes);
    } else {
        control = &MakeFormControl<TTextAreaFormControlObj>(document, pos, attributes);
    }
    if (type == "image") {
        // The image is what is drawn and clicked.
        TImageObj* image = AddImage(attributes, cell, sourcePos);
        image->FormControl = static_cast<TImageFormControlObj*>(control);
        static_cast<TImageFormControlObj*>(control)->MyImage = image;
    } else if (type != "hidden") {
        ObjectsToFill().FormControls.Add(control);
        AddObjectChar(FormControlChar, NoBreakFormControlChar, sourcePos);
    }
    return control;
}

void TSection::FinishText() {
    const int n = Length();
    if (n == 0) return;
    // The text moves into the document's pool, without the spare room that
    // made appending cheap: a page of short lines would otherwise keep about
    // a hundred unused bytes, and an allocation, for every line.
    if (Owner && !buffPooled_)
        MoveText(Owner->TextPool.Allocate(static_cast<size_t>(n) + 1), n + 1, true);
    else if (BuffSize > n + 1)
        MoveText(new char[n + 1], n + 1, false);
    Buff[n] = '\0';
    if (!HasSourcePositions()) return;
    indexBuilt_ = true;
    if (more()) more()->Index.shrink_to_fit();
    keepsPositions_ = false;
}

void TSection::RefreshFonts() {
    TFontHolder first = FirstFont();
    first.Edit(Owner, [this](TMyFont& f) { f.ApplyDocument(Owner, Owner->FontColor); });
    Fonts.RefreshFonts();
    // The first run may have come to the block's first font again, or left it.
    if (first.get() != Fonts.Run(0)->TheFont.get())
        MoreToFill().FirstFont = std::move(first);
    else if (More* m = more())
        m->FirstFont = TFontHolder();
    ApplyDocumentSettings();
}
