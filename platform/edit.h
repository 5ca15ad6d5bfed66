#pragma once

#include <string>

#include "text_controls.h"

// A one-line text field: the text the user typed, read and set by its owner.
class TEdit : public TTextPanel {
  public:
    using TTextPanel::TTextPanel;

    const std::string& Text() const { return Caption(); }
    void SetText(const std::string& value) { SetCaption(value); }
};
