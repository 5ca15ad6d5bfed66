#pragma once

#include <string>

#include "engine/builder/document_builder.h"
#include "engine/parse/tokenizer.h"
#include "platform/windowing/controls.h"

class TAttributeList;
class TSectionList;
class TStream;
class TStrings;

// Raised when a parse is started while another is running (from a handler
// that the running parse called). The running parse is left untouched.
class EParseReentered : public Exception {
  public:
    using Exception::Exception;
};

// The abstract base of frame-capable viewers. The frameset reader gives it
// the FRAMESET and FRAME tags of a frameset document through the four
// operations, in document order; the framesets are the viewer's objects and
// the reader only hands them back.
class TPellatineBase : public TWinControl {
  public:
    explicit TPellatineBase(TComponent* owner) : TWinControl(owner) {}

    // The handlers a frameset parse installs.
    TIncludeType IncludeHandler;
    TSoundType SoundHandler;
    TScriptEvent ScriptHandler;

    // A frame of the FRAME tag's attributes in frameSet; answers the frame.
    virtual TObject* InsertFrame(TObject* frameSet, const TAttributeList& attributes,
                                 const std::string& fileName) = 0;
    // A frameset nested in frameSet; the reader fills the one answered.
    virtual TObject* OpenSubFrameSet(TObject* frameSet) = 0;
    // The attributes of frameSet's FRAMESET tag.
    virtual void ApplyFrameSetAttributes(TObject* frameSet, const TAttributeList& attributes) = 0;
    // frameSet's content is complete.
    virtual void CloseFrameSet(TObject* frameSet) = 0;
};

// What the last document parse, frameset parse or frameset test found in
// the document head: the TITLE text and the HREF and TARGET of the last BASE.
const std::string& ParsedTitle();
const std::string& ParsedBase();
const std::string& ParsedBaseTarget();

// Document parses: the model is filled in place. document is empty with its
// settings made; anchorList receives one entry per anchor name with the
// block that holds it. The document's owner (the viewer) is the sender of the
// handlers. A parse error keeps what was built; every
// other failure reaches the caller after the builder state is released.
void ParseDocumentFromFile(TSectionList* document, TStrings* anchorList,
                           const std::string& fileName, TIncludeType includeHandler,
                           TSoundType soundHandler, TMetaType metaHandler);
void ParseDocumentFromBuffer(TSectionList* document, TStrings* anchorList, const char* buffer,
                             int length, TIncludeType includeHandler, TSoundType soundHandler,
                             TMetaType metaHandler);
void ParseDocumentFromStream(TSectionList* document, TStrings* anchorList, TStream* stream,
                             TIncludeType includeHandler, TSoundType soundHandler,
                             TMetaType metaHandler);

// Plain text as preformatted lines: no tags, no character references.
void ParsePlainTextFile(TSectionList* document, TStrings* anchorList, const std::string& fileName);
void ParsePlainTextStream(TSectionList* document, TStrings* anchorList, TStream* stream);

// Reads a frameset document into parentFrameSet through viewer's operations;
// only the arguments that belong to source are used. A parse error ends the
// reading quietly; the viewer's own failures and every other error reach the
// caller.
void ParseFrameSetDocument(TPellatineBase* viewer, TObject* parentFrameSet, TSourceKind source,
                           const std::string& fileName, TStrings* strings, TStream* stream,
                           const char* buffer, int length, TMetaType metaHandler);

// True when a FRAMESET tag comes before any sign of body content. Include
// directives are not expanded: the answer never depends on included text.
bool IsFrameSetDocument(TSourceKind source, const std::string& fileName, TStrings* strings,
                        TStream* stream, const char* buffer, int length, TObject* callingControl);
