// The document builder's frame: setting up and tearing down a parse, the body
// loop, BODY, CENTER and DIV, and the elements of the document head.
#include <algorithm>

#include "engine/blocks/simple_blocks.h"
#include "engine/builder/document_builder.h"
#include "engine/document/section_list.h"
#include "engine/parse/html_vocabulary.h"
#include "engine/parse/string_utils.h"
#include "engine/text/font_runs.h"
#include "engine/text/text_section.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/sysutils.h"

TDocumentBuilder::~TDocumentBuilder() {
    End();
}

void TDocumentBuilder::Begin(TSectionList* document, TStrings* anchorList,
                             TObject* callingControl) {
    End();
    document_ = document;
    cell_ = document;
    anchorList_ = anchorList;
    callingControl_ = callingControl;
    document->BuildState.Reset();

    auto base = std::make_unique<TMyFont>();
    base->ApplyDocument(document, document->FontColor);
    base->SetRelativeSize(document, 12);
    fonts_.push_back(std::move(base));

    urlTarget_.Clear();
    linkOpen_ = false;
    linkFontPushed_ = false;
    addressFonts_.clear();
    baseFontSize_ = 3;
    justification_ = 1;
    nesting_ = 0;
    results_.Clear();
    section_ = std::make_unique<TSection>(document, 0, TopFont(), nullptr, 1);
}

void TDocumentBuilder::BeginHead(TObject* callingControl) {
    End();
    callingControl_ = callingControl;
    results_.Clear();
}

void TDocumentBuilder::End() {
    preFontDepth_ = 0;
    deferredLinkPop_ = false;
    linkStartedInPre_ = false;
    nesting_ = 0;
    if (section_ && cell_) cell_->AddSection(std::move(section_));
    section_.reset();
    while (!fonts_.empty()) fonts_.pop_back();
    urlTarget_.Clear();
    linkOpen_ = false;
    linkFontPushed_ = false;
    addressFonts_.clear();
    if (document_) {
        document_->BuildState.NoBreakMode = false;
        document_->BuildState.CurrentForm = nullptr;
    }
    FlushAnchorNames();
    document_ = nullptr;
    cell_ = nullptr;
    anchorList_ = nullptr;
}

// ---- Text blocks --------------------------------------------------------------

void TDocumentBuilder::OpenBlock(int level, int justify) {
    section_ = std::make_unique<TSection>(document_, level, TopFont(), Link(), justify);
}

void TDocumentBuilder::OpenBlockIfNone(int level) {
    if (!section_) OpenBlock(level, justification_);
}

void TDocumentBuilder::CloseBlock() {
    if (section_) cell_->AddSection(std::move(section_));
}

void TDocumentBuilder::AppendToCell(std::unique_ptr<TSectionBase> block) {
    cell_->AddSection(std::move(block));
}

// ---- The body loop ------------------------------------------------------------

void TDocumentBuilder::ParseBody(int level, const TSymbolSet& terminators) {
    for (;;) {
        const THtmlSymbol sy = r_.CurrentSymbol;
        switch (sy) {
            case SymEof:
                r_.NextSymbol();
                return;
            case TagTitle:
                ParseTitle();
                break;
            case TagBody:
                ParseBodyTag();
                break;
            case TagHR:
                CloseBlock();
                AppendToCell(std::make_unique<THorzLine>(document_, r_.TagAttributes));
                r_.NextSymbol();
                break;
            case TagBase:
                ParseBase();
                break;
            case TagOL:
            case TagUL:
            case TagDir:
            case TagMenu:
            case TagDL:
                ParseList(1, sy, terminators);
                r_.NextSymbol();
                break;
            case TagBlockQuote:
                CloseBlock();
                ParseList(1, TagBlockQuote, terminators);
                r_.NextSymbol();
                break;
            case TagCenter:
            case TagDiv:
                ParseCenterOrDiv(level, terminators);
                break;
            case TagBgSound:
                ParseBgSound();
                break;
            case TagMeta:
                ParseMeta(callingControl_);
                break;
            case TagTable:
                ParseTable(level);
                break;
            default:
                if (IsInlineSymbol(sy)) {
                    ParseInline(level);
                } else if (terminators.Has(sy)) {
                    return;
                } else {
                    r_.NextSymbol();
                }
        }
    }
}

// A block that an anchor name, a link run, an image, a panel or a form
// control already points to: discarding it would leave them dangling.
bool TDocumentBuilder::OpenBlockReferenced() const {
    if (!section_) return false;
    if (section_->Images().Count() > 0 || section_->FormControls().Count() > 0) return true;
    for (int i = 0; i < section_->Fonts.Count(); ++i)
        if (!section_->Fonts.Run(i)->GetUrl().empty()) return true;
    if (anchorList_)
        for (int i = 0; i < anchorList_->Count(); ++i)
            if (anchorList_->Objects(i) == section_.get()) return true;
    for (const auto& entry : pendingAnchors_)
        if (entry.second == section_.get()) return true;
    return false;
}

void TDocumentBuilder::ParseBodyTag() {
    if (cell_->Count() > 0) {
        r_.NextSymbol();
        return;
    }
    // Text before BODY (the head's stray words) goes, unless something
    // already refers to its block: then the block is kept as it is.
    if (OpenBlockReferenced())
        CloseBlock();
    else
        section_.reset();
    for (int i = 0; i < r_.TagAttributes.Count(); ++i) {
        const TAttribute* a = r_.TagAttributes[i];
        TColor color = 0;
        switch (a->Symbol) {
            case SymText:  // the attribute TEXT
                if (ColorFromString(a->Text, color)) {
                    TopFont().SetColor(color | PaletteRelativeFlag);
                    document_->FontColor = color | PaletteRelativeFlag;
                }
                break;
            case AttrLink:
                if (ColorFromString(a->Text, color))
                    document_->HotSpotColor = color | PaletteRelativeFlag;
                break;
            case AttrBgColor:
                if (ColorFromString(a->Text, color))
                    document_->SetBackgroundColor(color | PaletteRelativeFlag);
                break;
            case AttrBackground:
                document_->SetBackgroundImageName(a->Text);
                break;
            case AttrVLink:
                if (ColorFromString(a->Text, color))
                    document_->VisitedColor = color | PaletteRelativeFlag;
                break;
            case AttrOLink:
                if (ColorFromString(a->Text, color)) {
                    document_->HoverColor = color | PaletteRelativeFlag;
                    document_->OverLinksActive = true;
                }
                break;
            default:
                break;
        }
    }
    if (!section_)
        section_ =
            std::make_unique<TSection>(document_, 0, *fonts_.front(), nullptr, justification_);
    r_.NextSymbol();
}

void TDocumentBuilder::ParseCenterOrDiv(int level, const TSymbolSet& terminators) {
    if (nesting_ >= MaxNesting) {
        // Too deep: the tag is read past and its content joins the block around it.
        r_.NextSymbol();
        return;
    }
    // The block before ends here.
    CloseBlock();
    const int saved = justification_;
    // The block's alignment.
    if (r_.CurrentSymbol == TagCenter) {
        justification_ = 2;
    } else {
        TAttribute* a = nullptr;
        if (r_.TagAttributes.Find(AttrAlign, a)) {
            const std::string v = LowerCase(a->Text.substr(0, 10));
            if (v == "left")
                justification_ = 1;
            else if (v == "center")
                justification_ = 2;
            else if (v == "right")
                justification_ = 3;
        }
    }
    // Its first text block.
    OpenBlock(level, justification_);
    r_.NextSymbol();
    // Its content, up to either end tag.
    ++nesting_;
    ParseBody(level, terminators.Plus({TagCenterEnd, TagDivEnd}));
    --nesting_;
    // The text after it takes the alignment from before.
    CloseBlock();
    justification_ = saved;
    OpenBlock(level, justification_);
    // Either end tag ends either block.
    if (r_.CurrentSymbol == TagCenterEnd || r_.CurrentSymbol == TagDivEnd) r_.NextSymbol();
}

void TDocumentBuilder::SkipUnreadConstruct() {
    r_.NextSymbol();
}

// ---- The document head --------------------------------------------------------

void TDocumentBuilder::ParseTitle() {
    results_.Title.clear();
    r_.NextSymbol();
    while (r_.CurrentSymbol == SymText) {
        results_.Title += r_.ParserToken.Text();
        r_.NextSymbol();
    }
}

void TDocumentBuilder::ParseBase() {
    for (int i = 0; i < r_.TagAttributes.Count(); ++i) {
        const TAttribute* a = r_.TagAttributes[i];
        if (a->Symbol == AttrHref)
            results_.Base = a->Text;
        else if (a->Symbol == AttrTarget)
            results_.BaseTarget = a->Text;
    }
    r_.NextSymbol();
}

void TDocumentBuilder::ParseMeta(TObject* sender) {
    std::string httpEq, name, content;
    TAttribute* a = nullptr;
    if (r_.TagAttributes.Find(AttrHttpEquiv, a)) httpEq = a->Text;
    a = nullptr;
    if (r_.TagAttributes.Find(AttrName, a)) name = a->Text;
    a = nullptr;
    if (r_.TagAttributes.Find(AttrContent, a)) content = a->Text;
    if (MetaSetsCharset && document_ && !fonts_.empty() && LowerCase(httpEq) == "content-type")
        TopFont().SetCharset(CharsetFromContent(document_->Charset, content));
    if (MetaHandler) MetaHandler(sender, httpEq, name, content);
    r_.NextSymbol();
}

void TDocumentBuilder::ParseBgSound() {
    TAttribute* src = nullptr;
    if (SoundHandler && r_.TagAttributes.Find(AttrSrc, src)) {
        TAttribute* loop = nullptr;
        const int count = r_.TagAttributes.Find(AttrLoop, loop) ? loop->Value : 1;
        SoundHandler(callingControl_, src->Text, count, false);
    }
    r_.NextSymbol();
}

void TDocumentBuilder::SkipScript() {
    for (;;) {
        const unsigned char ch = r_.CurrentChar;
        if (ch == EofChar) {
            r_.CurrentSymbol = SymEof;
            return;
        }
        if (ch != '<') {
            r_.ReadCharSkipComments();
            continue;
        }
        // "<" with up to seven letters or "/" and a ">": only "</script>" ends.
        std::string tag(1, '<');
        r_.ReadCharSkipComments();
        while (tag.size() < 8 && (r_.CurrentChar == '/' ||
                                  (r_.CurrentCharUpper >= 'A' && r_.CurrentCharUpper <= 'Z'))) {
            tag += static_cast<char>(r_.CurrentCharUpper);
            r_.ReadCharSkipComments();
        }
        if (r_.CurrentChar == '>') {
            tag += '>';
            r_.ReadCharSkipComments();
        }
        if (tag == "</SCRIPT>") {
            r_.CurrentSymbol = TagScriptEnd;
            return;
        }
    }
}
