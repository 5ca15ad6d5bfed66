#include "engine/support/selection_buffer.h"

#include "platform/system/clipboard.h"

bool SelTextCount::IsObjectCode(char ch) {
    // 2 and 4 mark a control or an object; 6 and 7 are the same inside NOBR.
    return ch == 2 || ch == 4 || ch == 6 || ch == 7;
}

void SelTextCount::AppendText(const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (!IsObjectCode(text[i])) ++Count;
}

int SelTextCount::FinishText() {
    return Count;
}

void SelTextCount::AppendTextLineBreak(const char* text, int n) {
    AppendText(text, n);
    AppendText("\r\n", 2);
}

void SelTextBuf::AppendText(const char* text, int n) {
    for (int i = 0; i < n; ++i) {
        if (IsObjectCode(text[i])) continue;
        if (Count < BufferLength - 1) Buffer[Count++] = text[i];
    }
}

int SelTextBuf::FinishText() {
    Buffer[Count] = '\0';
    return Count + 1;
}

ClipBuffer::ClipBuffer(int charset)
    : SelTextBuf(nullptr, 0), charset_(charset), storage_(new char[Size]) {
    Buffer = storage_.get();
    BufferLength = Size;
}

int ClipBuffer::FinishText() {
    const int size = SelTextBuf::FinishText();
    Clipboard().SetTextBuf(Buffer, charset_);
    return size;
}
