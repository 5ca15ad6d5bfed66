#include "engine/objects/form_controls.h"

#include <algorithm>

#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/string_utils.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/form_widgets.h"

// ---- The form ----------------------------------------------------------------

ThtmlForm& ThtmlForm::AddTo(TSectionList& document, const TAttributeList* attributes) {
    std::unique_ptr<ThtmlForm> form(new ThtmlForm(&document, attributes));
    ThtmlForm& added = *form;
    document.Forms.Add(std::move(form));
    return added;
}

ThtmlForm::ThtmlForm(TSectionList* document, const TAttributeList* attributes)
    : Document(document) {
    if (!attributes) return;
    for (int i = 0; i < attributes->Count(); ++i) {
        const TAttribute* a = attributes->Items(i);
        switch (a->Symbol) {
            case AttrMethod:
                Method = a->Text.substr(0, 4);
                break;
            case AttrAction:
                Action = a->Text;
                break;
            case AttrTarget:
                Target = a->Text;
                break;
            case AttrEncType:
                EncType = a->Text;
                break;
            default:
                break;
        }
    }
}

void ThtmlForm::AddControl(std::unique_ptr<TFormControlObj> control) {
    Controls.Add(std::move(control));
}

TFormControlObj* ThtmlForm::Control(int index) const {
    return static_cast<TFormControlObj*>(Controls.Items(index));
}

void ThtmlForm::UncheckGroup(TRadioButtonFormControlObj* radio) {
    if (!radio || radio->Name.empty()) return;
    const std::string name = LowerCase(radio->Name);
    for (int i = 0; i < Controls.Count(); ++i) {
        auto* other = dynamic_cast<TRadioButtonFormControlObj*>(Control(i));
        if (other && other != radio && LowerCase(other->Name) == name) other->SetChecked(false);
    }
}

void ThtmlForm::ResetControls() {
    for (int i = 0; i < Controls.Count(); ++i) Control(i)->Reset();
}

void ThtmlForm::ControlKeyDown(TObject* sender, uint16_t& key, TShiftState) {
    // Only single-line fields submit; Enter in a text area breaks the line.
    if (key == VK_RETURN && dynamic_cast<TEdit*>(sender)) SubmitForm();
}

void ThtmlForm::SubmitForm(const std::string& submitter) {
    if (!Document->OnFormSubmit) return;
    auto results = std::make_unique<TStringList>();
    for (int i = 0; i < Controls.Count(); ++i) {
        TFormControlObj* control = Control(i);
        std::string s;
        for (int index = 0; control->SubmissionItem(index, s); ++index) {
            if (!s.empty()) results->Add(s);
            s.clear();
        }
    }
    if (!submitter.empty()) results->Add(submitter);
    // Copies: the handler may load another page and free this form.
    const TFormSubmitEvent handler = Document->OnFormSubmit;
    TObject* sender = Document->TheOwner;
    const std::string action = Action, target = Target, encType = EncType, method = Method;
    handler(sender, action, target, encType, method, std::move(results));
}

void ThtmlForm::SizeControls(TCanvas& canvas) {
    for (int i = 0; i < Controls.Count(); ++i) Control(i)->SetSizeFromFont(canvas);
}

// ---- The control base -------------------------------------------------------

void FreeControl::operator()(TWinControl* control) const {
    if (control) control->Free();
}

TFormControlObj::TFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes)
    : Pos(pos), Document(document) {
    BuildState& state = Document->BuildState;
    // Controls outside any FORM share one implicit form until the next FORM.
    if (!state.CurrentForm) state.CurrentForm = &ThtmlForm::AddTo(*Document, nullptr);
    Form = state.CurrentForm;
    if (Document->FormControls) Document->FormControls->Add(this);
    TAttribute* a = nullptr;
    if (attributes && attributes->Find(AttrValue, a)) Value = a->Text;
    if (attributes && attributes->Find(AttrName, a)) Name = a->Text;
}

TFormControlObj::~TFormControlObj() {
    *alive_ = false;
    if (!Control) return;
    // A control freed inside its own handler lives until the handler returns:
    // no event of it may reach this object any more.
    auto silence = [](TControl* c) {
        c->OnClick = nullptr;
        if (auto* w = dynamic_cast<TWinControl*>(c)) {
            w->OnEnter = nullptr;
            w->OnExit = nullptr;
            w->OnKeyDown = nullptr;
        }
    };
    silence(Control.get());
    for (int i = 0; i < Control->ControlCount(); ++i) silence(Control->Controls(i));
    Control->SetParent(nullptr);
}

void TFormControlObj::Draw(TCanvas&, int, int) {}

bool TFormControlObj::SubmissionItem(int, std::string&) {
    return false;
}

void TFormControlObj::SetSizeFromFont(TCanvas&) {}

void TFormControlObj::PlaceAt(int x, int y) {
    if (!Control) return;
    Control->SetBounds(x, y, Control->Width(), Control->Height());
    Control->Show();
}

void TFormControlObj::TakeControl(TWinControl* control, int width, int height) {
    Control.reset(control);
    if (Document->PaintPanel) control->SetParent(Document->PaintPanel);
    // Out of view until the first painting places it.
    control->SetBounds(0, -400, width, height);
    TWinControl* focusable = GetControl();
    if (!focusable) focusable = control;
    focusable->OnEnter = [this](TObject* sender) { ControlEnter(sender); };
    focusable->OnExit = [this](TObject* sender) { ControlExit(sender); };
    SyncSize();
}

void TFormControlObj::SyncSize() {
    HasControl = Control != nullptr;
    ControlWidth = HasControl ? Control->Width() : 0;
    ControlHeight = HasControl ? Control->Height() : 0;
}

bool TFormControlObj::RaiseObjectClick(const std::string& onClickText) {
    if (!Document->OnObjectClick) return true;
    const std::weak_ptr<bool> alive = alive_;
    const TObjectClickEvent handler = Document->OnObjectClick;
    handler(Document->TheOwner, this, onClickText);
    return !alive.expired();
}

void TFormControlObj::UseFormFont(TWinControl& control) {
    auto* input = dynamic_cast<TInputControl*>(&control);
    if (input) {
        input->UseFont(Document->PreFontName, 10);
    } else {
        control.Font().SetName(Document->PreFontName);
        control.Font().SetSize(10);
    }
}

void TFormControlObj::ControlEnter(TObject*) {
    if (Document->Printing) return;
    const std::weak_ptr<bool> alive = alive_;
    if (Document->OnControlEnter) Document->OnControlEnter(this);
    if (alive.expired() || !Document->FormControls) return;
    // While the focus is inside the document, controls out of sight stay
    // visible far to the left, so the focus can move through them.
    for (int i = 0; i < Document->FormControls->Count(); ++i) {
        auto* control = static_cast<TFormControlObj*>(Document->FormControls->Items(i));
        if (!control->Shown && control->Control) {
            control->Control->SetLeft(-4000);
            control->Control->Show();
        }
    }
}

void TFormControlObj::ControlExit(TObject*) {
    Document->HideUndrawnControls();
}

// ---- The controls of a text block -------------------------------------------

TFormControlObj* TFormControlList::ControlAt(int pos) const {
    for (int i = 0; i < Count(); ++i)
        if (Control(i)->Pos == pos) return Control(i);
    return nullptr;
}

int TFormControlList::HeightAt(int pos, bool& onBaseline) const {
    TFormControlObj* control = ControlAt(pos);
    if (!control) return -1;
    onBaseline = control->OnBaseline;
    return control->ControlHeight;
}

int TFormControlList::WidthAt(int pos) const {
    TFormControlObj* control = ControlAt(pos);
    return control ? control->ControlWidth : -1;
}

int TFormControlList::CharsToNextControl(int pos) const {
    for (int i = 0; i < Count(); ++i)
        if (Control(i)->Pos >= pos) return Control(i)->Pos - pos;
    return 9999;
}
