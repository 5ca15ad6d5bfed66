// The parser's outside face: the entry points that set the reader and the
// builder up for one parse, run it and release everything again, the
// frameset reader and the frameset test.
#include "engine/builder/parse_entry.h"

#include <algorithm>
#include <string_view>

#include "engine/document/section_list.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

namespace {

// The parser's state: one parse at a time, on the GUI thread.
struct TParserModule {
    HtmlReader Reader;
    TParseResults Results;
    TDocumentBuilder Builder{Reader, Results};
    bool Busy = false;
};

TParserModule& Parser() {
    static TParserModule module;
    return module;
}

// Owns the parser for one entry point and gives it back whatever happens. A
// second parse started while one runs is refused before it touches anything.
class ParseSession {
  public:
    ParseSession() : m_(Parser()) {
        if (m_.Busy) throw EParseReentered("A parse was started while another parse was running");
        m_.Busy = true;
    }
    ~ParseSession() {
        m_.Reader.Finish();
        m_.Builder.End();
        m_.Builder.SoundHandler = nullptr;
        m_.Builder.MetaHandler = nullptr;
        m_.Busy = false;
    }
    ParseSession(const ParseSession&) = delete;
    ParseSession& operator=(const ParseSession&) = delete;

    HtmlReader& Reader() { return m_.Reader; }
    TDocumentBuilder& Builder() { return m_.Builder; }
    // The memory copy of a file or stream, kept until the parse is over.
    std::string Text;

  private:
    TParserModule& m_;
};

std::string LoadFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    std::string text(static_cast<size_t>(file.Size()), '\0');
    if (!text.empty()) file.Read(text.data(), static_cast<int64_t>(text.size()));
    return text;
}

std::string CopyStream(TStream* stream) {
    std::string text;
    if (!stream) return text;
    stream->SetPosition(0);
    text.resize(static_cast<size_t>(stream->Size()));
    if (!text.empty()) {
        const int64_t got = stream->Read(text.data(), static_cast<int64_t>(text.size()));
        text.resize(static_cast<size_t>(got < 0 ? 0 : got));
    }
    return text;
}

// The text of a frameset source: a copy for files, streams and string
// lists, the caller's buffer in place.
std::string_view FrameSetText(ParseSession& session, TSourceKind source,
                              const std::string& fileName, TStrings* strings, TStream* stream,
                              const char* buffer, int length) {
    switch (source) {
        case skFile:
            session.Text = LoadFile(fileName);
            break;
        case skStrings:
            if (strings) session.Text = strings->Text();
            break;
        case skStream:
            session.Text = CopyStream(stream);
            break;
        default:
            return buffer ? std::string_view(buffer, static_cast<size_t>(length < 0 ? 0 : length))
                          : std::string_view();
    }
    return session.Text;
}

// The tags that show a document has a body, not a frameset.
bool IsBodySign(THtmlSymbol sy) {
    switch (sy) {
        case TagBody:
        case TagP:
        case TagH:
        case TagHR:
        case TagOL:
        case TagUL:
        case TagDir:
        case TagMenu:
        case TagDL:
        case TagAddress:
        case TagBlockQuote:
        case TagPre:
        case TagImg:
        case TagTable:
        case TagForm:
            return true;
        default:
            return false;
    }
}

void SkipNoFrames(HtmlReader& reader) {
    while (reader.CurrentSymbol != TagNoFramesEnd && reader.CurrentSymbol != SymEof)
        reader.NextSymbol();
}

void RunDocumentParse(TSourceKind kind, TSectionList* document, TStrings* anchorList,
                      const std::function<std::string_view(ParseSession&)>& text,
                      TIncludeType includeHandler, TSoundType soundHandler, TMetaType metaHandler) {
    ParseSession session;
    TObject* callingControl = document->TheOwner;
    HtmlReader& reader = session.Reader();
    TDocumentBuilder& builder = session.Builder();
    builder.Begin(document, anchorList, callingControl);
    builder.SoundHandler = std::move(soundHandler);
    builder.MetaHandler = std::move(metaHandler);
    builder.MetaSetsCharset = true;
    const std::string_view source = text(session);
    reader.Start(kind, source.data(), static_cast<int>(source.size()), std::move(includeHandler),
                 callingControl);
    try {
        reader.ReadCharSkipComments();
        reader.NextSymbol();
        builder.ParseBody(0, TSymbolSet());
    } catch (const EParseError&) {
        // The document keeps what was built before the open comment.
    }
}

// Plain text is read piece by piece from its stream: a long text file need
// not be held whole beside the document it becomes. The text is the size the
// stream has at the start, as when it is read whole: a file that grows, or a
// device that never ends, gives no more.
void RunPlainTextParse(TSourceKind kind, TSectionList* document, TStrings* anchorList,
                       TStream& stream) {
    ParseSession session;
    HtmlReader& reader = session.Reader();
    TDocumentBuilder& builder = session.Builder();
    builder.Begin(document, anchorList, nullptr);
    int64_t left = std::max<int64_t>(0, stream.Size() - stream.Position());
    reader.StartPieces(kind, [&stream, left](char* buffer, size_t size) mutable -> size_t {
        const int64_t got = left > 0 ? stream.Read(buffer, std::min<int64_t>(left, size)) : 0;
        if (got <= 0) return 0;
        left -= got;
        return static_cast<size_t>(got);
    });
    try {
        reader.ReadCharSkipComments();
        builder.ParsePlainText();
    } catch (const EParseError&) {
    }
}

// FRAMESET nesting deeper than this is read into the frameset around it.
constexpr int MaxFrameSetNesting = TDocumentBuilder::MaxNesting;

void ParseFrameSetContent(HtmlReader& reader, TDocumentBuilder& builder, TPellatineBase* viewer,
                          TObject* frameSet, const std::string& fileName, int nesting);

void ParseFrameSetBody(HtmlReader& reader, TDocumentBuilder& builder, TPellatineBase* viewer,
                       TObject* frameSet, const std::string& fileName, int nesting) {
    // The frameset's own attributes.
    viewer->ApplyFrameSetAttributes(frameSet, reader.TagAttributes);
    reader.NextSymbol();
    // A parse error ends the reading, but every frameset opened so far is
    // still closed, so the viewer never keeps a half-made one.
    try {
        ParseFrameSetContent(reader, builder, viewer, frameSet, fileName, nesting);
    } catch (const EParseError&) {
        viewer->CloseFrameSet(frameSet);
        throw;
    }
    viewer->CloseFrameSet(frameSet);
}

void ParseFrameSetContent(HtmlReader& reader, TDocumentBuilder& builder, TPellatineBase* viewer,
                          TObject* frameSet, const std::string& fileName, int nesting) {
    while (reader.CurrentSymbol != TagFrameSetEnd && reader.CurrentSymbol != SymEof) {
        switch (reader.CurrentSymbol) {
            case TagFrameSet:
                if (nesting < MaxFrameSetNesting) {
                    ParseFrameSetBody(reader, builder, viewer, viewer->OpenSubFrameSet(frameSet),
                                      fileName, nesting + 1);
                }
                break;
            case TagFrame:
                viewer->InsertFrame(frameSet, reader.TagAttributes, fileName);
                break;
            case TagNoFrames:
                SkipNoFrames(reader);
                break;
            case TagScript:
                builder.ParseScript(viewer->ScriptHandler);
                break;
            default:
                break;
        }
        if (reader.CurrentSymbol == SymEof) break;
        reader.NextSymbol();
    }
}

void ParseFrameSetHead(HtmlReader& reader, TDocumentBuilder& builder, TPellatineBase* viewer,
                       TObject* parentFrameSet, const std::string& fileName) {
    reader.ReadCharSkipComments();
    reader.NextSymbol();
    while (reader.CurrentSymbol != SymEof && !IsBodySign(reader.CurrentSymbol)) {
        switch (reader.CurrentSymbol) {
            case TagTitle:
                builder.ParseTitle();
                break;
            case TagBase:
                builder.ParseBase();
                break;
            case TagMeta:
                builder.ParseMeta(parentFrameSet);
                break;
            case TagBgSound:
                builder.ParseBgSound();
                break;
            case TagScript:
                builder.ParseScript(viewer->ScriptHandler);
                reader.NextSymbol();
                break;
            case TagNoFrames:
                SkipNoFrames(reader);
                reader.NextSymbol();
                break;
            case TagFrameSet:
                ParseFrameSetBody(reader, builder, viewer, parentFrameSet, fileName, 0);
                break;
            default:
                reader.NextSymbol();
        }
    }
}

}  // namespace

const std::string& ParsedTitle() {
    return Parser().Results.Title;
}
const std::string& ParsedBase() {
    return Parser().Results.Base;
}
const std::string& ParsedBaseTarget() {
    return Parser().Results.BaseTarget;
}

void ParseDocumentFromFile(TSectionList* document, TStrings* anchorList,
                           const std::string& fileName, TIncludeType includeHandler,
                           TSoundType soundHandler, TMetaType metaHandler) {
    RunDocumentParse(
        skFile, document, anchorList,
        [&](ParseSession& s) -> std::string_view { return s.Text = LoadFile(fileName); },
        std::move(includeHandler), std::move(soundHandler), std::move(metaHandler));
}

void ParseDocumentFromBuffer(TSectionList* document, TStrings* anchorList, const char* buffer,
                             int length, TIncludeType includeHandler, TSoundType soundHandler,
                             TMetaType metaHandler) {
    RunDocumentParse(
        skBuffer, document, anchorList,
        [&](ParseSession&) {
            return buffer ? std::string_view(buffer, static_cast<size_t>(length < 0 ? 0 : length))
                          : std::string_view();
        },
        std::move(includeHandler), std::move(soundHandler), std::move(metaHandler));
}

void ParseDocumentFromStream(TSectionList* document, TStrings* anchorList, TStream* stream,
                             TIncludeType includeHandler, TSoundType soundHandler,
                             TMetaType metaHandler) {
    RunDocumentParse(
        skStream, document, anchorList,
        [&](ParseSession& s) -> std::string_view { return s.Text = CopyStream(stream); },
        std::move(includeHandler), std::move(soundHandler), std::move(metaHandler));
}

void ParsePlainTextFile(TSectionList* document, TStrings* anchorList, const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    RunPlainTextParse(skFile, document, anchorList, file);
}

void ParsePlainTextStream(TSectionList* document, TStrings* anchorList, TStream* stream) {
    if (!stream) {
        TMemoryStream empty;
        RunPlainTextParse(skStream, document, anchorList, empty);
        return;
    }
    stream->SetPosition(0);
    RunPlainTextParse(skStream, document, anchorList, *stream);
}

void ParseFrameSetDocument(TPellatineBase* viewer, TObject* parentFrameSet, TSourceKind source,
                           const std::string& fileName, TStrings* strings, TStream* stream,
                           const char* buffer, int length, TMetaType metaHandler) {
    ParseSession session;
    HtmlReader& reader = session.Reader();
    TDocumentBuilder& builder = session.Builder();
    builder.BeginHead(viewer);
    builder.SoundHandler = viewer->SoundHandler;
    builder.MetaHandler = std::move(metaHandler);
    // The frameset is the sender of META: no viewer, no charset change.
    builder.MetaSetsCharset = false;
    const std::string_view text =
        FrameSetText(session, source, fileName, strings, stream, buffer, length);
    reader.Start(source, text.data(), static_cast<int>(text.size()), viewer->IncludeHandler,
                 viewer);
    try {
        ParseFrameSetHead(reader, builder, viewer, parentFrameSet, fileName);
    } catch (const EParseError&) {
        // Whatever was read before the open comment stands.
    }
}

bool IsFrameSetDocument(TSourceKind source, const std::string& fileName, TStrings* strings,
                        TStream* stream, const char* buffer, int length, TObject* callingControl) {
    ParseSession session;
    HtmlReader& reader = session.Reader();
    TDocumentBuilder& builder = session.Builder();
    builder.BeginHead(callingControl);
    const std::string_view text =
        FrameSetText(session, source, fileName, strings, stream, buffer, length);
    // No include handler, not even the last parse's.
    reader.Start(source, text.data(), static_cast<int>(text.size()), nullptr, callingControl);
    try {
        reader.ReadCharSkipComments();
        reader.NextSymbol();
        while (reader.CurrentSymbol != SymEof) {
            const THtmlSymbol sy = reader.CurrentSymbol;
            if (IsBodySign(sy)) return false;
            if (sy == TagFrameSet) return true;
            if (sy == TagScript) builder.SkipScript();
            if (reader.CurrentSymbol == SymEof) break;
            reader.NextSymbol();
        }
    } catch (const EParseError&) {
    }
    return false;
}
