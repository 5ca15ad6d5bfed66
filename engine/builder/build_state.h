#pragma once

#include <cstdint>

#include "platform/graphics/font.h"

class ThtmlForm;

// What the document builder has in force while it reads a document and that
// the blocks and controls it creates take over: the character styles and the
// sub-/superscript state of new font runs, the no-break mode of NOBR and the
// form new controls join. One per document, so that two parses never share
// it and a test can start from a clean state.
struct BuildState {
    // Bold, italic, underline, strike-out added to every new font run.
    TFontStyles CurrentStyle;
    // 0 normal, 1 subscript, 2 superscript: recorded in every new font run.
    uint8_t CurrentScript = 0;
    // Inside NOBR: blanks arrive as NoBreakChar, objects get their no-break codes.
    bool NoBreakMode = false;
    // The form new form controls join; none outside a FORM (borrowed: the
    // document's form list owns it).
    ThtmlForm* CurrentForm = nullptr;

    void Reset() { *this = BuildState(); }
};
