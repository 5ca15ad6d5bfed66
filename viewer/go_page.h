#pragma once

#include <cstdint>

#include "platform/windowing/modal_form.h"
#include "platform/windowing/spin_edit.h"
#include "platform/windowing/text_controls.h"

// Asks for a page number: the number box has the focus, Enter answers OK and
// Escape Cancel. The caller sets PageNum's maximum and value.
class TGoPageForm : public TModalForm {
  public:
    explicit TGoPageForm(TComponent* AOwner);

    void PageNumEnter();
    void PageNumKeyDown(uint16_t& Key, TShiftState Shift);

    TSpinEdit* PageNum = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;
    TPanel* Bevel1 = nullptr;

  protected:
    void DoShow() override;
};
