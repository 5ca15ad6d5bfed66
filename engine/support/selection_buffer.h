#pragma once

#include <memory>

#include "platform/runtime/ansi.h"
#include "platform/runtime/object.h"

// The text sinks a copy of the selection writes into. Blocks offer their
// selected characters and line breaks; the sink drops the codes that stand
// for form controls, images and panels in a block's text, so the copied text
// holds only what the reader sees as characters.
class SelTextCount : public TObject {
  public:
    SelTextCount(char* buffer, int bufferLength) : Buffer(buffer), BufferLength(bufferLength) {}

    // Offers the first n characters of text.
    virtual void AppendText(const char* text, int n);
    // Ends the text and returns its size.
    virtual int FinishText();

    // AppendText followed by CR LF: used by every block that ends a line.
    void AppendTextLineBreak(const char* text, int n);

    // The codes a sink never passes on: form controls (2 and, inside NOBR, 6)
    // and images or panels (4 and, inside NOBR, 7).
    static bool IsObjectCode(char ch);

    // Where the characters go; none for the counting sink.
    char* Buffer;
    // The buffer's size in bytes, the terminating NUL included.
    int BufferLength;
    // Characters taken so far.
    int Count = 0;
};

// Writes into a caller's buffer, silently dropping what does not fit; one byte
// always stays free for the NUL.
class SelTextBuf : public SelTextCount {
  public:
    using SelTextCount::SelTextCount;

    void AppendText(const char* text, int n) override;
    int FinishText() override;
};

// The sink the document creates for one copy: its own buffer, and the text put
// on the system clipboard when finished.
class ClipBuffer : public SelTextBuf {
  public:
    static constexpr int Size = 32500;

    // charset is the document's: the clipboard takes Unicode, converted by it.
    explicit ClipBuffer(int charset = ANSI_CHARSET);

    int FinishText() override;

  private:
    int charset_;
    std::unique_ptr<char[]> storage_;
};
