#pragma once

#include <string>

#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"

// Small controls that show a text: a panel that writes its caption (the
// status bar's fields), a label, push buttons and a combo box holding a text
// and a list of texts.

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A caption as a label or button shows it: "&" marks the key letter and is
// not drawn, "&&" is one "&".
std::string CaptionWithoutAccelChars(const std::string& caption);

// A panel that writes its caption, aligned as Alignment says and vertically
// centred, inside its bevels.
class TTextPanel : public TCustomPanel {
  public:
    using TCustomPanel::TCustomPanel;

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

  protected:
    void Paint() override;
    // Labels and buttons hide their key-letter marks; a panel or a text box
    // shows its text as it is (a URL keeps its "&").
    virtual bool ShowAccelChar() const { return false; }

  private:
    TAlignment alignment_ = taCenter;
};

class TLabel : public TTextPanel {
  public:
    explicit TLabel(TComponent* AOwner);

  protected:
    bool ShowAccelChar() const override { return true; }
};

// A push button: its caption on a raised face; a click raises OnClick.
class TButton : public TTextPanel {
  public:
    explicit TButton(TComponent* AOwner);

    // The form's Escape button (stored only).
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

  protected:
    bool ShowAccelChar() const override { return true; }

  private:
    bool cancel_ = false;
};

class TBitBtn : public TButton {
  public:
    using TButton::TButton;
};

// The text of a combo box and the list it offers. Enter in the box and a
// choice from the list are the owner's (OnKeyPress, OnClick).
class TComboBox : public TTextPanel {
  public:
    explicit TComboBox(TComponent* AOwner);

    const std::string& Text() const { return Caption(); }
    void SetText(const std::string& value) { SetCaption(value); }
    TStringList& Items() { return items_; }

  private:
    TStringList items_;
};
