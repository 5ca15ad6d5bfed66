#include "engine/form_controls.h"

#include "engine/parse/attributes.h"
#include "engine/section_list.h"

ThtmlForm& ThtmlForm::AddTo(TSectionList& document, const TAttributeList* attributes) {
    // Plain new, because the private constructor is out of std::make_unique's reach; the reference
    // is taken before the move empties the pointer.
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

TFormControlObj::TFormControlObj(TSectionList* document, int pos, const TAttributeList* attributes)
    : Pos(pos), Document(document) {
    BuildState& state = Document->BuildState;
    // Controls outside any FORM share one implicit form until the next FORM.
    if (!state.CurrentForm) state.CurrentForm = &ThtmlForm::AddTo(*Document, nullptr);
    // MakeFormControl reads Form right after construction to hand over ownership, so it must be
    // set by then.
    Form = state.CurrentForm;
    if (Document->FormControls) Document->FormControls->Add(this);
    TAttribute* a = nullptr;
    if (attributes && attributes->Find(AttrValue, a)) Value = a->Text;
    if (attributes && attributes->Find(AttrName, a)) Name = a->Text;
}
