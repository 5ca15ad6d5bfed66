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

TWinControl* TLazyControl::get() const {
    if (!control_) owner_.MakeControl();
    return control_.get();
}

TFormControlObj::TFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes)
    : Pos(pos), Document(document), fontName_(document->PreFontName) {
    BuildState& state = Document->BuildState;
    // Controls outside any FORM share one implicit form until the next FORM.
    if (!state.CurrentForm) state.CurrentForm = &ThtmlForm::AddTo(*Document, nullptr);
    Form = state.CurrentForm;
    if (Document->FormControls) {
        FormIndex = Document->FormControls->Count();
        Document->FormControls->Add(this);
    }
    TAttribute* a = nullptr;
    if (attributes && attributes->Find(AttrValue, a)) Value = a->Text;
    if (attributes && attributes->Find(AttrName, a)) Name = a->Text;
}

TFormControlObj::~TFormControlObj() {
    *alive_ = false;
    TWinControl* control = Control.Made();
    if (!control) return;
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
    silence(control);
    for (int i = 0; i < control->ControlCount(); ++i) silence(control->Controls(i));
    control->SetParent(nullptr);
}

void TFormControlObj::Draw(TCanvas&, int, int) {}

bool TFormControlObj::SubmissionItem(int, std::string&) {
    return false;
}

void TFormControlObj::SetSizeFromFont(TCanvas&) {}

void TFormControlObj::PlaceAt(int x, int y) {
    TWinControl* control = Control.get();
    if (!control) return;
    control->SetBounds(x, y, control->Width(), control->Height());
    control->Show();
}

void TFormControlObj::MakeControl() {
    if (!HasControl || Control.Made()) return;
    // The document's first control is made before any other, so that every
    // later one has a made control before it to follow in the tab order.
    if (const TList* controls = Document->FormControls.get()) {
        for (int i = 0; i < controls->Count() && i < FormIndex; ++i) {
            auto* c = static_cast<TFormControlObj*>(controls->Items(i));
            if (!c->HasControl) continue;
            c->MakeControl();
            break;
        }
    }
    CreateControl();
    TWinControl* focusable = GetControl();
    if (!focusable) return;
    if (TFormControlObj* before = Neighbour(-1, true))
        if (TWinControl* previous = before->GetControl()) focusable->FollowInTabOrder(*previous);
}

TFormControlObj* TFormControlObj::Neighbour(int step, bool madeOnly) const {
    const TList* controls = Document->FormControls.get();
    if (!controls || FormIndex < 0 || FormIndex >= controls->Count() ||
        controls->Items(FormIndex) != this)
        return nullptr;
    const int n = controls->Count();
    for (int k = 1; k < n; ++k) {
        int i = FormIndex + step * k;
        if (madeOnly && (i < 0 || i >= n)) return nullptr;
        i = ((i % n) + n) % n;
        auto* c = static_cast<TFormControlObj*>(controls->Items(i));
        if (c->HasControl && (!madeOnly || c->Control.Made())) return c;
    }
    return nullptr;
}

void TFormControlObj::TakeControl(TWinControl* control) {
    Control.reset(control);
    if (Document->PaintPanel) control->SetParent(Document->PaintPanel);
    // Out of view until the first painting places it.
    control->SetBounds(0, -400, ControlWidth, ControlHeight);
    TWinControl* focusable = GetControl();
    if (!focusable) focusable = control;
    focusable->OnEnter = [this](TObject* sender) { ControlEnter(sender); };
    focusable->OnExit = [this](TObject* sender) { ControlExit(sender); };
}

void TFormControlObj::SetControlSize(int width, int height) {
    ControlWidth = width;
    ControlHeight = height;
    if (TWinControl* control = Control.Made())
        control->SetBounds(control->Left(), control->Top(), width, height);
}

int TFormControlObj::CurrentWidth() const {
    const TWinControl* control = Control.Made();
    return control ? control->Width() : ControlWidth;
}

int TFormControlObj::CurrentHeight() const {
    const TWinControl* control = Control.Made();
    return control ? control->Height() : ControlHeight;
}

void TFormControlObj::MeasureWith(TCanvas& canvas) const {
    const TWinControl* control = Control.Made();
    canvas.Font().Assign(control ? const_cast<TWinControl*>(control)->Font() : FormFont());
}

const TFont& TFormControlObj::FormFont() const {
    // One font a document: its controls share the fixed-pitch name of their page.
    TFont& font = Document->FormControlFont;
    if (font.Name() != fontName_ || font.Size() != 10) {
        font.Assign(TFont());
        font.SetName(fontName_);
        font.SetSize(10);
    }
    return font;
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
        input->UseFont(fontName_, 10);
    } else {
        control.Font().SetName(fontName_);
        control.Font().SetSize(10);
    }
}

void TFormControlObj::ControlEnter(TObject*) {
    if (Document->Printing) return;
    const std::weak_ptr<bool> alive = alive_;
    if (Document->OnControlEnter) Document->OnControlEnter(this);
    if (alive.expired() || !Document->FormControls) return;
    // Tab and Shift+Tab go on to the controls beside this one, made now if
    // they never were shown.
    for (int step : {1, -1})
        if (TFormControlObj* next = Neighbour(step, false)) next->MakeControl();
    // While the focus is inside the document, controls out of sight stay
    // visible far to the left, so the focus can move through them.
    for (int i = 0; i < Document->FormControls->Count(); ++i) {
        auto* control = static_cast<TFormControlObj*>(Document->FormControls->Items(i));
        TWinControl* made = control->Control.Made();
        if (!control->Shown && made) {
            made->SetLeft(-4000);
            made->Show();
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
