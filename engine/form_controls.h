#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/parse/free_list.h"
#include "platform/list.h"

class TAttributeList;
class TCell;
class TImageObj;
class TSectionList;

class TFormControlObj;

// A FORM: its attributes and its controls, which it owns.
//
// The form controls here hold what the text blocks call; the platform
// controls, sizing, printing, reset and submission come with the forms work.
class ThtmlForm : public TObject {
  public:
    // A new form of the FORM tag's attributes (none for the implicit form of
    // controls outside any FORM), added to the document's forms. The
    // document owns it; the reference is borrowed.
    static ThtmlForm& AddTo(TSectionList& document, const TAttributeList* attributes);

    // The form owns its controls; MakeFormControl hands each one over.
    void AddControl(std::unique_ptr<TFormControlObj> control);
    TFormControlObj* Control(int index) const;

    TSectionList* Document;
    std::string Method = "Get";
    std::string Action;
    std::string Target;
    std::string EncType;
    TFreeList Controls;

  private:
    ThtmlForm(TSectionList* document, const TAttributeList* attributes);
};

// The base of every INPUT, SELECT and TEXTAREA object.
class TFormControlObj : public TObject {
  public:
    // Takes the builder's current form (a new implicit one outside any FORM)
    // and joins the document's list of form controls. Made through
    // MakeFormControl, which hands the control to its form.
    TFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes);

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
    bool Shown = false;
    // The platform control and its size as the text layout measures it; the
    // controls come with the forms work, until then there is none.
    bool HasControl = false;
    int ControlWidth = 0;
    int ControlHeight = 0;
    // Set by the last painting; the document hides controls not drawn.
    bool Drawn = false;
};

class TEditFormControlObj : public TFormControlObj {
  public:
    TEditFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                        std::string typeText)
        : TFormControlObj(document, pos, attributes), TypeText(std::move(typeText)) {}
    std::string TypeText;
};

class TButtonFormControlObj : public TFormControlObj {
  public:
    TButtonFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                          std::string typeText)
        : TFormControlObj(document, pos, attributes), TypeText(std::move(typeText)) {}
    std::string TypeText;
};

class TRadioButtonFormControlObj : public TFormControlObj {
  public:
    TRadioButtonFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes,
                               TCell* cell)
        : TFormControlObj(document, pos, attributes), Cell(cell) {}
    TCell* Cell;
};

class TCheckBoxFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
};

class THiddenFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
};

// Shown and clicked through an image of the text.
class TImageFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
    // The image that shows the control (owned by the text block).
    TImageObj* MyImage = nullptr;
};

class TListBoxFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
};

class TComboFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
};

class TTextAreaFormControlObj : public TFormControlObj {
  public:
    using TFormControlObj::TFormControlObj;
};

// The controls placed in one text block, in text order; the forms own them.
class TFormControlList : public TList {
  public:
    TFormControlObj* Control(int index) const {
        return static_cast<TFormControlObj*>(Items(index));
    }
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
