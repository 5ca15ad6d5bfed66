#pragma once

#include <string>

#include "engine/free_list.h"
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
    // Joins the document's forms.
    ThtmlForm(TSectionList* document, const TAttributeList* attributes);

    void AddControl(TFormControlObj* control);
    TFormControlObj* Control(int index) const;

    TSectionList* Document;
    std::string Method = "Get";
    std::string Action;
    std::string Target;
    std::string EncType;
    TFreeList Controls;
};

// The base of every INPUT, SELECT and TEXTAREA object.
class TFormControlObj : public TObject {
  public:
    // Joins the builder's current form (a new implicit one outside any FORM)
    // and the document's list of form controls.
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
