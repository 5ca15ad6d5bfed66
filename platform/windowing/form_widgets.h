#pragma once

#include <string>
#include <vector>

#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"

// Input controls over the toolkit's own widgets: a single-line edit box, a
// multi-line memo, a check box, a radio button and a list box with single or
// multiple selection (the push buttons and the combo box: text_controls.h). The widgets paint
// themselves and take the mouse and the keys; the controls raise OnClick when the user changes a
// check or a choice, OnKeyDown before a key reaches the widget (a handler that sets the key to 0
// swallows it), and OnEnter and OnExit with the focus. Texts are in the ANSI code page, as
// everywhere above the layer.

// The font shared by the input controls: the widget takes the control's Font
// (name and size) whenever UseFont is called.
class TInputControl : public TWinControl {
  public:
    void UseFont(const std::string& name, int points);

  protected:
    TInputControl(TComponent* AOwner, int kind);
    // Called by the widget before it handles a key: KeyDown, then KeyPress
    // with the character typed (text, ANSI); answers true when either
    // handler swallowed it (set it to 0).
    bool KeyFromWidget(int qtKey, int modifiers, const std::string& text);
    void ClickFromWidget();
};

class TEdit : public TInputControl {
  public:
    explicit TEdit(TComponent* AOwner);
    std::string Text() const;
    void SetText(const std::string& value);
    // 0: no limit.
    void SetMaxLength(int value);
    // 0: the text shows; otherwise every character shows as this one.
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    // The text an edit holds after SetText(text) with the given MaxLength,
    // without one: what a field not yet made would answer.
    static std::string TextAsKept(const std::string& text, int maxLength);

  private:
    char passwordChar_ = 0;
};

class TMemo : public TInputControl {
  public:
    explicit TMemo(TComponent* AOwner);
    // The lines as typed: one per line break.
    void GetLines(TStrings& lines) const;
    void SetLines(const TStrings& lines);
    // The lines GetLines answers after SetLines(lines), without a memo.
    static void LinesAsKept(const TStrings& lines, TStrings& kept);
    // The lines as shown: with word wrap, a typed line that wraps gives one
    // line per piece.
    void GetWrappedLines(TStrings& lines) const;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    void SetScrollBars(bool horizontal, bool vertical);
    // The caret to the start, nothing selected, the view at the top.
    void CaretToStart();

  private:
    bool wordWrap_ = false;
};

class TCheckBox : public TInputControl {
  public:
    explicit TCheckBox(TComponent* AOwner);
    bool Checked() const;
    void SetChecked(bool value);
};

// A radio button on its own: excluding its companions is the owner's work.
class TRadioButton : public TInputControl {
  public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const;
    void SetChecked(bool value);
};

// A list box of text items that may allow choosing several of them (with
// the Ctrl and Shift keys, as ExtendedSelect lists do).
class TSelectListBox : public TInputControl {
  public:
    explicit TSelectListBox(TComponent* AOwner);
    void SetMultiSelect(bool value);
    bool MultiSelect() const { return multiSelect_; }
    void Clear();
    void Add(const std::string& text);
    int Count() const;
    std::string Item(int index) const;
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    // The current item, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int value);
    int TopIndex() const;
    void SetTopIndex(int value);
    // The height of one row in pixels.
    int ItemHeight() const;

  private:
    bool multiSelect_ = false;
};
