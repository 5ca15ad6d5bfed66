#pragma once

#include <memory>
#include <string>

#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/form_widgets.h"

// Small controls that show a text: a panel that writes its caption (the
// status bar's fields), a label, push buttons (push_button.cpp) and a combo
// box holding a text and a list of texts (combo_box.cpp).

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

// A push button, the toolkit's own: a click, Space while it has the focus,
// or Enter raise OnClick (Click). A form's Default button answers Enter
// typed anywhere in the form but into a control that takes Enter itself
// (a memo, another button); its Cancel button answers Escape.
class TButton : public TInputControl {
  public:
    explicit TButton(TComponent* AOwner);

    // "&" marks the key letter: Alt with it presses the button.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    // Presses the button as a click does.
    void Click() override;

  protected:
    // The tool bar buttons' kind of window.
    TButton(TComponent* AOwner, int kind);

  private:
    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel };

// A button of a dialog: of kind OK it is the form's Default button, of kind
// Cancel its Cancel button.
class TBitBtn : public TButton {
  public:
    using TButton::TButton;
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind value);

  private:
    TBitBtnKind kind_ = bkCustom;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

// The toolkit's combo box: a list of texts that a click, Alt+Down or F4
// opens, and Up and Down step through. Of style csDropDown it has an edit
// line as well, whose text may be any; of csDropDownList its text is the
// chosen item's. A choice from the list raises OnClick; typing into the edit
// line raises OnChange. Items are the list's own: a change to them shows at once.
class TComboBox : public TInputControl {
  public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    std::string Text() const;
    // Of csDropDownList: the item of that text becomes the chosen one (none
    // when there is no such item).
    void SetText(const std::string& value);
    TStrings& Items();
    // -1: none.
    int ItemIndex() const;
    void SetItemIndex(int value);
    // Whether the list is open.
    bool DroppedDown() const;

    TNotifyEvent OnChange;

  private:
    class TComboBoxItems;
    std::unique_ptr<TComboBoxItems> items_;
    TComboBoxStyle style_ = csDropDown;
};
