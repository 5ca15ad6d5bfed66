#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/parse/free_list.h"
#include "platform/runtime/list.h"
#include "platform/runtime/string_list.h"
#include "platform/windowing/controls.h"

class TAttributeList;
class TCanvas;
class TCell;
class TImageObj;
class TSectionList;

class TFormControlObj;
class TRadioButtonFormControlObj;

// A FORM: its attributes and its controls, which it owns; it gathers the
// submission and hands it to the document's OnFormSubmit.
class ThtmlForm : public TObject {
  public:
    // A new form of the FORM tag's attributes (none for the implicit form of
    // controls outside any FORM), added to the document's forms. The
    // document owns it; the reference is borrowed.
    static ThtmlForm& AddTo(TSectionList& document, const TAttributeList* attributes);

    // The form owns its controls; MakeFormControl hands each one over.
    void AddControl(std::unique_ptr<TFormControlObj> control);
    TFormControlObj* Control(int index) const;

    // Unchecks the other radio buttons of the form whose name equals the
    // radio's, ignoring case; nothing for an unnamed one.
    void UncheckGroup(TRadioButtonFormControlObj* radio);
    // Every control back to its state from the page.
    void ResetControls();
    // Enter in a single-line edit submits the form; other keys, and keys of
    // text areas, pass on.
    void ControlKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    // One "name=value" line per item of every control in order, the
    // submitter's line (when not empty) last, handed to OnFormSubmit, whose
    // handler owns the list. Nothing without a handler.
    void SubmitForm(const std::string& submitter = std::string());
    // Every control sizes its platform control from its font.
    void SizeControls(TCanvas& canvas);

    TSectionList* Document;
    std::string Method = "Get";
    std::string Action;
    std::string Target;
    std::string EncType;
    TFreeList Controls;

  private:
    ThtmlForm(TSectionList* document, const TAttributeList* attributes);
};

// Platform controls of form controls go with Free: one may be freed inside
// its own click handler.
struct FreeControl {
    void operator()(TWinControl* control) const;
};
using ControlPtr = std::unique_ptr<TWinControl, FreeControl>;

// The platform control of a form control, made when it is first needed: a
// page of many fields costs what their state costs until they are shown.
// get() and -> make it (nil for the kinds that have none); Made() answers
// only what is there.
class TLazyControl {
  public:
    explicit TLazyControl(TFormControlObj& owner) : owner_(owner) {}
    TWinControl* get() const;
    TWinControl* operator->() const { return get(); }
    TWinControl* Made() const { return control_.get(); }
    void reset(TWinControl* control) { control_.reset(control); }

  private:
    TFormControlObj& owner_;
    ControlPtr control_;
};

// The base of every INPUT, SELECT and TEXTAREA object.
class TFormControlObj : public TObject {
  public:
    // Takes the builder's current form (a new implicit one outside any FORM)
    // and joins the document's list of form controls. Made through
    // MakeFormControl, which hands the control to its form.
    TFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    ~TFormControlObj() override;

    // The control that takes the focus and is shown; nil until it is made.
    virtual TWinControl* GetControl() { return Control.Made(); }
    // Makes the platform control now, in the state of this object, placed in
    // the tab order among the document's other controls.
    void MakeControl();
    // A picture of the control at (x, y), for printing.
    virtual void Draw(TCanvas& canvas, int x, int y);
    // Back to the state the page gave.
    virtual void Reset() {}
    // The index-th item to submit: true while one exists; s is "name=value",
    // or empty when this index sends nothing.
    virtual bool SubmissionItem(int index, std::string& s);
    // Sizes the platform control from its font before a layout.
    virtual void SetSizeFromFont(TCanvas& canvas);
    // Painting on screen: the control shown at (x, y) of the paint panel.
    virtual void PlaceAt(int x, int y);

    // The focus handlers of every platform control.
    void ControlEnter(TObject* sender);
    void ControlExit(TObject* sender);

    // Document Y of the line holding the control, set by the text layout.
    int YPosition = 0;
    // The text position of the control's character in its block.
    int Pos;
    TSectionList* Document;
    ThtmlForm* Form = nullptr;
    std::string Value;
    std::string Name;
    // Check boxes and radio buttons sit on the baseline.
    bool OnBaseline = false;
    // The platform control (none for hidden and image inputs), on the paint
    // panel; made when it is first painted, needs the focus or is asked for.
    // Until then this object holds the control's state.
    TLazyControl Control{*this};
    // Where the control stands in the document's list of form controls.
    int FormIndex = -1;
    // Placed by the last painting.
    bool Shown = false;
    // The platform control's presence and size, as the text layout reads them.
    bool HasControl = false;
    int ControlWidth = 0;
    int ControlHeight = 0;
    // Set by the last painting; the document hides controls not drawn.
    bool Drawn = false;
    // Gone once the object is freed: a handler that ran page code checks it
    // before it touches the object again.
    std::weak_ptr<bool> Alive() const { return alive_; }

  protected:
    // Makes the kind's platform control in this object's state and hands it
    // to TakeControl; nothing for the kinds without one.
    virtual void CreateControl() {}
    // Takes the new platform control: parented to the paint panel, parked
    // out of sight, with the focus handlers, of the size the layout gave.
    void TakeControl(TWinControl* control);
    // The size the layout reads, and the made control's with it.
    void SetControlSize(int width, int height);
    // The control's size: the made control's own, else the layout's.
    int CurrentWidth() const;
    int CurrentHeight() const;
    // The font of the control on canvas: the made control's own, else the
    // form font it will be made with.
    void MeasureWith(TCanvas& canvas) const;
    // The control's font before one is made: the document's fixed-pitch font
    // at the time of the page, at 10 points.
    const TFont& FormFont() const;
    // The document's OnObjectClick with the click text; false when the
    // handler freed this object (it loaded another page).
    bool RaiseObjectClick(const std::string& onClickText);
    // The font of form controls: the document's fixed-pitch font at 10 points.
    void UseFormFont(TWinControl& control);

  private:
    // The nearest other control of the document with a platform control,
    // step (1 or -1) at a time from this one, round past the ends; nil when
    // there is none. Made ones only when madeOnly is set, and then not
    // round past the ends.
    TFormControlObj* Neighbour(int step, bool madeOnly) const;
    std::string fontName_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class TEditFormControlObj : public TFormControlObj {
  public:
    TEditFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                        std::string typeText);
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void SetSizeFromFont(TCanvas& canvas) override;
    // The text the field holds: the page's value until a control is made.
    std::string Text() const;
    std::string TypeText;
    // The width in characters.
    int EditSize = 20;
    // MAXLENGTH; 0 for none.
    int MaxLength = 0;

  protected:
    void CreateControl() override;
};

class TButtonFormControlObj : public TFormControlObj {
  public:
    TButtonFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                          std::string typeText);
    void Draw(TCanvas& canvas, int x, int y) override;
    void SetSizeFromFont(TCanvas& canvas) override;
    void ButtonClick(TObject* sender);
    std::string TypeText;
    // 0 submit, 1 reset, 2 a plain button.
    int ButtonKind = 2;
    std::string OnClickText;

  protected:
    void CreateControl() override;
};

class TCheckBoxFormControlObj : public TFormControlObj {
  public:
    TCheckBoxFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void CheckBoxClick(TObject* sender);
    // Ticked now: as the page says until a control is made.
    bool Checked() const;
    // CHECKED: the state that Reset brings back.
    bool IsChecked = false;
    std::string OnClickText;

  protected:
    void CreateControl() override;
};

class TRadioButtonFormControlObj : public TFormControlObj {
  public:
    TRadioButtonFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                               TCell* cell);
    TWinControl* GetControl() override;
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void PlaceAt(int x, int y) override;
    void RadioClick(TObject* sender);
    // The state now: this object's until a control is made, then the button's.
    bool Checked() const;
    void SetChecked(bool value);
    // CHECKED: the state that Reset brings back.
    bool IsChecked = false;
    // The button inside the panel that Control is (owned by the panel); nil
    // until it is made.
    TWinControl* RadioButton = nullptr;
    TCell* Cell;
    std::string OnClickText;

  protected:
    void CreateControl() override;

  private:
    bool checked_ = false;
};

class THiddenFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
    bool SubmissionItem(int index, std::string& s) override;
};

// Shown and clicked through an image of the text.
class TImageFormControlObj : public TFormControlObj {
  public:
    TImageFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    bool SubmissionItem(int index, std::string& s) override;
    // The viewer's left-button release over the image: the point that the
    // last hit test found is submitted.
    void ImageClicked();
    // The image that shows the control (owned by the text block).
    TImageObj* MyImage = nullptr;
    // The clicked point to submit; ClickX -1 when there is none.
    int ClickX = -1;
    int ClickY = 0;
    // The point inside the image the last hit test found.
    int HitX = 0;
    int HitY = 0;
};

// One OPTION of a SELECT.
class TOptionObj : public TObject {
  public:
    TOptionObj(std::string value, bool selected) : Value(std::move(value)), Selected(selected) {}
    std::string Value;
    bool Selected;
};

// A SELECT with MULTIPLE or a SIZE above 1.
class TListBoxFormControlObj : public TFormControlObj {
  public:
    TListBoxFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    ~TListBoxFormControlObj() override;
    void AddOption(const std::string& text, const std::string& value, bool selected);
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void SetSizeFromFont(TCanvas& canvas) override;
    // Whether option index is chosen now: as the page says until a control
    // is made.
    bool Chosen(int index) const;
    // SIZE, or -1 until the first sizing counts the options.
    int VisibleRows = -1;
    int WidestOption = 3;
    bool Multiple = false;
    // The option texts, each with its TOptionObj (owned here).
    TStringList Options;

  protected:
    struct DropDownTag {};
    TListBoxFormControlObj(DropDownTag, TSectionList* document, int pos,
                           const TAttributeList* attributes);
    void CreateControl() override;
    const TOptionObj* Option(int index) const;
    // The line of option index: its VALUE, else its text.
    std::string OptionLine(int index) const;
    // The option a single choice holds as the page gives it: the last one
    // marked SELECTED, else the first; -1 without options.
    int PageChoice() const;
};

// A SELECT without MULTIPLE and SIZE: a drop-down list.
class TComboFormControlObj : public TListBoxFormControlObj {
  public:
    TComboFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void SetSizeFromFont(TCanvas& canvas) override;
    // The option chosen now, -1 for none.
    int ItemIndex() const;

  protected:
    void CreateControl() override;
};

class TTextAreaFormControlObj : public TFormControlObj {
  public:
    TTextAreaFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);
    void AddLine(const std::string& text);
    void Draw(TCanvas& canvas, int x, int y) override;
    void Reset() override;
    bool SubmissionItem(int index, std::string& s) override;
    void SetSizeFromFont(TCanvas& canvas) override;
    int Rows = 5;
    int Cols = 30;
    // WRAP: "off" (none), "soft" or "hard".
    std::string Wrap;
    // The initial text, one entry per source line.
    TStringList Lines;
    // The lines as typed now: the page's until a control is made.
    void GetLines(TStrings& lines) const;

  protected:
    void CreateControl() override;
};

// The controls placed in one text block, in text order; the forms own them.
class TFormControlList : public TList {
  public:
    TFormControlObj* Control(int index) const {
        return static_cast<TFormControlObj*>(Items(index));
    }
    TFormControlObj* ControlAt(int pos) const;
    // The control's height with its baseline flag; -1 when none stands at pos.
    int HeightAt(int pos, bool& onBaseline) const;
    int WidthAt(int pos) const;
    // Characters from pos to the next control; 9999 when none follows.
    int CharsToNextControl(int pos) const;
};

// A new control of class Control at text position pos, handed to the form it
// joins, which owns it; the reference is borrowed.
template <class Control, class... Extra>
Control& MakeFormControl(TSectionList* document, int pos, const TAttributeList* attributes,
                         Extra&&... extra) {
    auto control =
        std::make_unique<Control>(document, pos, attributes, std::forward<Extra>(extra)...);
    Control& made = *control;
    made.Form->AddControl(std::move(control));
    return made;
}
