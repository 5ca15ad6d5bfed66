// The document builder's inline dispatcher: paragraphs, breaks, headings,
// character styles, the font stack, links and anchors, and the objects that
// stand in the text (images, panels, form controls).
#include <algorithm>

#include "engine/blocks/simple_blocks.h"
#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "engine/parse/html_vocabulary.h"
#include "engine/parse/string_utils.h"
#include "engine/text/font_runs.h"
#include "engine/text/text_section.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/sysutils.h"

bool IsInlineSymbol(THtmlSymbol sy) {
    switch (sy) {
        case TagP:
        case TagPEnd:
        case TagB:
        case TagBEnd:
        case TagI:
        case TagIEnd:
        case TagBR:
        case TagH:
        case TagHEnd:
        case TagEM:
        case TagEMEnd:
        case TagStrong:
        case TagStrongEnd:
        case TagU:
        case TagUEnd:
        case TagCite:
        case TagVar:
        case TagCiteEnd:
        case TagVarEnd:
        case TagTT:
        case TagCode:
        case TagKbd:
        case TagSamp:
        case TagTTEnd:
        case TagCodeEnd:
        case TagKbdEnd:
        case TagSampEnd:
        case TagAddress:
        case TagAddressEnd:
        case TagPre:
        case TagImg:
        case TagA:
        case TagAEnd:
        case SymText:
        case TagInput:
        case TagForm:
        case TagFormEnd:
        case TagTextArea:
        case TagTextAreaEnd:
        case TagSelect:
        case TagFont:
        case TagFontEnd:
        case TagBaseFont:
        case TagSub:
        case TagSubEnd:
        case TagSup:
        case TagSupEnd:
        case TagBig:
        case TagBigEnd:
        case TagSmall:
        case TagSmallEnd:
        case TagMap:
        case TagPage:
        case TagScript:
        case TagS:
        case TagSEnd:
        case TagStrike:
        case TagStrikeEnd:
        case TagPanel:
        case TagNoBr:
        case TagNoBrEnd:
        case TagWbr:
            return true;
        default:
            return false;
    }
}

// ---- The font stack -------------------------------------------------------------

bool TDocumentBuilder::PushFont() {
    if (FontStackDepth() >= MaxFontDepth) return false;
    std::unique_ptr<TMyFont> font;
    if (!spareFonts_.empty()) {
        font = std::move(spareFonts_.back());
        spareFonts_.pop_back();
    } else {
        font = std::make_unique<TMyFont>();
    }
    font->Assign(TopFont());
    fonts_.push_back(std::move(font));
    return true;
}

void TDocumentBuilder::PopFont() {
    if (FontStackDepth() <= 1) return;
    // The stack never holds more fonts than its depth allows, so neither do
    // the spares; a heading's font, made new, would otherwise add one spare
    // for every heading of every page.
    if (static_cast<int>(spareFonts_.size()) < MaxFontDepth)
        spareFonts_.push_back(std::move(fonts_.back()));
    fonts_.pop_back();
}

void TDocumentBuilder::StartFontRunIfOpen() {
    if (section_) section_->StartFontRun(TopFont());
}

void TDocumentBuilder::SetFixedPitchTop() {
    TMyFont& top = TopFont();
    top.SetName(document_->PreFontName);
    top.SetRelativeSize(document_, 10);
    top.FixedPitch = true;
}

std::unique_ptr<TMyFont> TDocumentBuilder::SetHeadingFont(int level, const TMyFont& font) const {
    auto heading = std::make_unique<TMyFont>();
    heading->Assign(font);
    int size = 12;
    switch (level) {
        case 1:
            size = 24;
            break;
        case 2:
            size = 18;
            break;
        case 3:
            size = 14;
            break;
        case 5:
            size = 10;
            break;
        case 6:
            size = 8;
            break;
        default:
            break;
    }
    if (level > 0) heading->SetStyle(heading->Style() + TFontStyles{fsBold});
    heading->SetRelativeSize(document_, size);
    return heading;
}

bool TDocumentBuilder::ParseFont(THtmlSymbol sy, bool inPre) {
    bool hasSize = false, hasColor = false, hasFace = false;
    int size = 0;
    TColor color = 0;
    std::string face;
    // What the tag asks for.
    for (int i = 0; i < r_.TagAttributes.Count(); ++i) {
        const TAttribute* a = r_.TagAttributes[i];
        if (a->Symbol == AttrSize) {
            // Any size beyond 1..7 ends up at 1 or 7; clamping first keeps
            // the sum with the base in range.
            int n = std::clamp(a->Value, -100, 100);
            if (a->Text.size() > 1 && (a->Text[0] == '+' || a->Text[0] == '-')) n += baseFontSize_;
            n = std::clamp(n, 1, 7);
            if (sy == TagBaseFont) baseFontSize_ = n;
            size = n;
            hasSize = true;
        } else if (a->Symbol == AttrColor && sy == TagFont) {
            if (ColorFromString(a->Text, color)) hasColor = true;
        } else if (a->Symbol == AttrFace && sy == TagFont && !a->Text.empty()) {
            std::string f = a->Text.substr(0, 50);
            if (const auto comma = f.find(','); comma != std::string::npos) f.resize(comma);
            f = TrimBlanks(f);
            if (!f.empty()) {
                face = f;
                hasFace = true;
            }
        }
    }
    // BASEFONT sets the document's font only before any block.
    if (sy == TagBaseFont && !(cell_ == document_ && document_->Count() == 0)) return false;
    // The font is pushed even when the tag changes nothing, so that its end tag takes
    // off its own; without a size, colour or face nothing more is done.
    if (!PushFont()) return false;
    if (!hasSize && !hasColor && !hasFace) return false;
    // The new font takes what the tag asked for.
    TMyFont& top = TopFont();
    if (hasColor) top.SetColor(color | PaletteRelativeFlag);
    if (hasSize) top.SetRelativeSize(document_, FontSizeTable[inPre ? 1 : 0][size]);
    if (hasFace) top.SetName(face);
    return true;
}

bool TDocumentBuilder::ParseBigSmall(THtmlSymbol sy, bool inPre) {
    int index = FontSizeIndex(inPre, TopFont().RelativeSize);
    if (sy == TagBig && index >= 1 && index <= 6) ++index;
    if (sy == TagSmall && index >= 2 && index <= 7) --index;
    if (!PushFont()) return false;
    // A size outside the table (only possible for odd sizes inside PRE) stays.
    if (index >= 1 && index <= 7)
        TopFont().SetRelativeSize(document_, FontSizeTable[inPre ? 1 : 0][index]);
    return true;
}

// ---- Alignment, links and anchors -------------------------------------------------

int TDocumentBuilder::AlignFromAttributes() const {
    TAttribute* a = nullptr;
    if (r_.CurrentSymbol == TagPEnd || !r_.TagAttributes.Find(AttrAlign, a)) return justification_;
    const std::string v = LowerCase(a->Text.substr(0, 10));
    if (v == "left") return 1;
    if (v == "center") return 2;
    if (v == "right") return 3;
    return justification_;
}

void TDocumentBuilder::StartLink(const TAttribute& href) {
    if (linkOpen_) EndLink();
    TAttribute* target = nullptr;
    if (r_.TagAttributes.Find(AttrTarget, target))
        urlTarget_.Assign(href.Text, target->Text);
    else
        urlTarget_.Assign(href.Text, std::nullopt);
    linkOpen_ = true;
    linkStartedInPre_ = preFontDepth_ > 0;
    // With the stack full the link has no font of its own, and its end must
    // then pop nothing.
    linkFontPushed_ = PushFont();
    if (linkFontPushed_) {
        TMyFont& top = TopFont();
        top.SetStyle(top.Style() + document_->LinkStyle);
        top.SetColor(document_->HotSpotColor);
    }
    if (section_) section_->SetLink(AttrHref, TopFont(), &urlTarget_);
}

void TDocumentBuilder::EndLink() {
    if (linkOpen_) {
        urlTarget_.Clear();
        linkOpen_ = false;
        if (linkFontPushed_) {
            if (preFontDepth_ > 0 && FontStackDepth() <= preFontDepth_)
                deferredLinkPop_ = true;  // the top is the PRE font: the link's goes after it
            else
                PopFont();
        }
        linkFontPushed_ = false;
        linkStartedInPre_ = false;
    }
    if (section_) section_->SetLink(TagAEnd, TopFont(), nullptr);
}

void TDocumentBuilder::AddAnchorName(const std::string& name) {
    if (!anchorList_) return;
    std::string n = UpperCase(name);
    if (!n.empty() && n[0] == '#') n.erase(0, 1);
    auto* sorted = dynamic_cast<TStringList*>(anchorList_);
    if (sorted && sorted->Sorted() && sorted->Duplicates() == dupIgnore)
        pendingAnchors_.emplace_back(std::move(n), section_.get());
    else
        anchorList_->AddObject(n, section_.get());
}

void TDocumentBuilder::FlushAnchorNames() {
    if (pendingAnchors_.empty()) return;
    auto* list = dynamic_cast<TStringList*>(anchorList_);
    if (!list) {
        pendingAnchors_.clear();
        return;
    }
    // What the list held first, then the new names as they came: of equal
    // names the first stays, as when each was added on its own. In sorted
    // order every name goes to the end of the list.
    std::vector<std::pair<std::string, void*>> all;
    all.reserve(static_cast<size_t>(list->Count()) + pendingAnchors_.size());
    for (int i = 0; i < list->Count(); ++i) all.emplace_back(list->Strings(i), list->Objects(i));
    for (auto& entry : pendingAnchors_) all.push_back(std::move(entry));
    pendingAnchors_.clear();
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return AnsiCompareText(a.first, b.first) < 0;
    });
    list->Clear();
    for (const auto& [name, section] : all) list->AddObject(name, section);
}

void TDocumentBuilder::ParseAnchor(int level) {
    for (int i = 0; i < r_.TagAttributes.Count(); ++i) {
        const TAttribute* a = r_.TagAttributes[i];
        if (a->Symbol == AttrHref) {
            StartLink(*a);
        } else if (a->Symbol == AttrName) {
            OpenBlockIfNone(level);
            AddAnchorName(a->Text);
        }
    }
    r_.NextSymbol();
}

// ---- The inline dispatcher ---------------------------------------------------------

void TDocumentBuilder::ParseParagraph(int level) {
    CloseBlock();
    if (!r_.SkipParagraphSpace) AppendToCell(std::make_unique<TParagraphSpace>(document_));
    r_.SkipBlanks();
    int justify = AlignFromAttributes();
    r_.SkipParagraphSpace = true;
    r_.NextSymbol();
    // A run of P tags gives one space; the last one's alignment wins.
    while (r_.CurrentSymbol == TagP || r_.CurrentSymbol == TagPEnd) {
        justify = AlignFromAttributes();
        r_.SkipBlanks();
        r_.SkipParagraphSpace = true;
        r_.NextSymbol();
    }
    OpenBlock(level, justify);
}

void TDocumentBuilder::ParseBreak(int level) {
    int justify = justification_;
    if (section_) {
        // An empty line still shows as a line.
        section_->AddPlaceholderIfEmpty(r_.TagPosition);
        justify = section_->Justify;
    }
    CloseBlock();
    OpenBlock(level, justify);
    section_->SetClear(r_.TagAttributes);
    r_.NextSymbol();
}

bool TDocumentBuilder::ApplyCharacterStyle(THtmlSymbol sy) {
    BuildState& state = document_->BuildState;
    switch (sy) {
        case TagB:
        case TagStrong:
            state.CurrentStyle.Include(fsBold);
            return true;
        case TagBEnd:
        case TagStrongEnd:
            state.CurrentStyle.Exclude(fsBold);
            return true;
        case TagI:
        case TagEM:
        case TagCite:
        case TagVar:
            state.CurrentStyle.Include(fsItalic);
            return true;
        case TagIEnd:
        case TagEMEnd:
        case TagCiteEnd:
        case TagVarEnd:
            state.CurrentStyle.Exclude(fsItalic);
            return true;
        case TagU:
            state.CurrentStyle.Include(fsUnderline);
            return true;
        case TagUEnd:
            state.CurrentStyle.Exclude(fsUnderline);
            return true;
        case TagS:
        case TagStrike:
            state.CurrentStyle.Include(fsStrikeOut);
            return true;
        case TagSEnd:
        case TagStrikeEnd:
            state.CurrentStyle.Exclude(fsStrikeOut);
            return true;
        default:
            return false;
    }
}

void TDocumentBuilder::ParseCharacterStyle(THtmlSymbol sy, int level) {
    BuildState& state = document_->BuildState;
    if (!ApplyCharacterStyle(sy)) {
        if (sy == TagSub || sy == TagSup) {
            OpenBlockIfNone(level);
            state.CurrentScript = sy == TagSub ? 1 : 2;
        } else if (sy == TagSubEnd || sy == TagSupEnd) {
            state.CurrentScript = 0;
        }
    }
    StartFontRunIfOpen();
    r_.NextSymbol();
}

void TDocumentBuilder::ParseInline(int level) {
    const THtmlSymbol sy = r_.CurrentSymbol;
    switch (sy) {
        case TagP:
        case TagPEnd:
            ParseParagraph(level);
            return;
        case TagBR:
            ParseBreak(level);
            return;
        case TagH:
        case TagHEnd:
            ParseHeading(sy, level);
            return;
        case TagB:
        case TagBEnd:
        case TagI:
        case TagIEnd:
        case TagEM:
        case TagEMEnd:
        case TagStrong:
        case TagStrongEnd:
        case TagU:
        case TagUEnd:
        case TagCite:
        case TagVar:
        case TagCiteEnd:
        case TagVarEnd:
        case TagS:
        case TagSEnd:
        case TagStrike:
        case TagStrikeEnd:
        case TagSub:
        case TagSubEnd:
        case TagSup:
        case TagSupEnd:
            ParseCharacterStyle(sy, level);
            return;
        case TagTT:
        case TagCode:
        case TagKbd:
        case TagSamp:
        case TagTTEnd:
        case TagCodeEnd:
        case TagKbdEnd:
        case TagSampEnd:
        case TagFontEnd:
        case TagBigEnd:
        case TagSmallEnd:
        case TagFont:
        case TagBaseFont:
        case TagBig:
        case TagSmall:
            ParseFontChange(sy);
            return;
        case TagAddress:
        case TagAddressEnd:
            ParseAddress(sy, level);
            return;
        case TagPre:
            ParsePre(level);
            return;
        case SymText:
        case TagImg:
        case TagPanel:
        case TagInput:
            ParseTextObject(sy, level);
            return;
        case TagA:
            ParseAnchor(level);
            return;
        case TagAEnd:
            EndLink();
            r_.NextSymbol();
            return;
        case TagForm:
        case TagFormEnd:
        case TagTextAreaEnd:
            ParseFormTag(sy);
            return;
        case TagSelect:
        case TagTextArea:
            AddFormContent(sy, level);
            r_.NextSymbol();
            return;
        case TagScript:
            ParseScript(document_->OnScript);
            r_.NextSymbol();
            return;
        case TagMap:
            ParseMap();
            return;
        case TagPage:
        case TagNoBr:
        case TagNoBrEnd:
        case TagWbr:
            ParseBreakControl(sy);
            return;
        default:
            r_.NextSymbol();
            return;
    }
}

// H1 to H6 and their ends: the heading's font and the space around it.
void TDocumentBuilder::ParseHeading(THtmlSymbol sy, int level) {
    if (sy == TagH) {
        if (FontStackDepth() < MaxFontDepth) {
            CloseBlock();
            fonts_.push_back(SetHeadingFont(r_.HeadingLevel, TopFont()));
            AppendToCell(std::make_unique<THeadingSpace>(document_, r_.HeadingLevel));
            OpenBlock(level, AlignFromAttributes());
        }
    } else if (FontStackDepth() > 1) {
        CloseBlock();
        AppendToCell(std::make_unique<THeadingSpace>(document_, r_.HeadingLevel));
        PopFont();
    }
    r_.NextSymbol();
}

// The tags that push or pop a font: the fixed-pitch tags, FONT, BASEFONT,
// BIG and SMALL, and their ends.
void TDocumentBuilder::ParseFontChange(THtmlSymbol sy) {
    switch (sy) {
        case TagTT:
        case TagCode:
        case TagKbd:
        case TagSamp:
            if (PushFont()) {
                SetFixedPitchTop();
                StartFontRunIfOpen();
            }
            break;
        case TagFont:
        case TagBaseFont:
            if (ParseFont(sy, false)) StartFontRunIfOpen();
            break;
        case TagBig:
        case TagSmall:
            if (ParseBigSmall(sy, false)) StartFontRunIfOpen();
            break;
        default:
            PopFont();
            StartFontRunIfOpen();
            break;
    }
    r_.NextSymbol();
}

// ADDRESS: a block of its own in italics.
void TDocumentBuilder::ParseAddress(THtmlSymbol sy, int level) {
    CloseBlock();
    if (sy == TagAddress) {
        const bool pushed = PushFont();
        if (pushed) TopFont().SetStyle(TopFont().Style() + TFontStyles{fsItalic});
        addressFonts_.push_back(pushed);
        OpenBlock(level, justification_);
    } else if (!addressFonts_.empty()) {
        // Only a font that this ADDRESS pushed is taken off.
        if (addressFonts_.back()) PopFont();
        addressFonts_.pop_back();
    }
    r_.NextSymbol();
}

// What stands in the running text: characters, images, panels and INPUT
// controls, each in the open block (a new one when none is open).
void TDocumentBuilder::ParseTextObject(THtmlSymbol sy, int level) {
    OpenBlockIfNone(level);
    switch (sy) {
        case SymText:
            section_->AddTokenObj(r_.ParserToken);
            break;
        case TagImg:
            section_->AddImage(&r_.TagAttributes, cell_, r_.TagPosition);
            break;
        case TagPanel:
            section_->AddPanel(&r_.TagAttributes, cell_, r_.TagPosition);
            break;
        default:
            section_->AddFormControl(TagInput, &r_.TagAttributes, cell_, r_.TagPosition);
            break;
    }
    r_.NextSymbol();
}

// FORM and its end, and the form constructs that own their content.
void TDocumentBuilder::ParseFormTag(THtmlSymbol sy) {
    switch (sy) {
        case TagForm:
            // The document's form list owns the form.
            document_->BuildState.CurrentForm = &ThtmlForm::AddTo(*document_, &r_.TagAttributes);
            break;
        case TagFormEnd:
            document_->BuildState.CurrentForm = nullptr;
            break;
        default:
            break;
    }
    r_.NextSymbol();
}

// Where lines and pages may break: PAGE, NOBR and its end, WBR.
void TDocumentBuilder::ParseBreakControl(THtmlSymbol sy) {
    switch (sy) {
        case TagPage:
            CloseBlock();
            AppendToCell(std::make_unique<TPage>(document_));
            break;
        case TagNoBr:
        case TagNoBrEnd:
            r_.NoBreakMode = sy == TagNoBr;
            document_->BuildState.NoBreakMode = r_.NoBreakMode;
            break;
        default:
            if (section_ && r_.NoBreakMode) section_->AddChar(' ', r_.TagPosition);
            break;
    }
    r_.NextSymbol();
}
