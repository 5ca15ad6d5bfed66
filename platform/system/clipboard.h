#pragma once

#include <string>

#include "platform/runtime/ansi.h"

// The system clipboard as text. The program's text is bytes in a code page;
// the clipboard holds Unicode, so text is converted by the charset given.
class TClipboard {
  public:
    std::string AsText(int charset = ANSI_CHARSET) const;
    void SetAsText(const std::string& text, int charset = ANSI_CHARSET);
    // A NUL-terminated buffer, as the selection sink hands it over.
    void SetTextBuf(const char* buffer, int charset = ANSI_CHARSET);
    bool HasText() const;
    void Clear();
};

// The one clipboard object (makes the GUI application when needed).
TClipboard& Clipboard();
