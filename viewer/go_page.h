#pragma once

#include "platform/modal_form.h"
#include "platform/text_controls.h"

// Asks for a page number. The number is kept between MinValue and MaxValue.
class TGoPageForm : public TModalForm {
  public:
    explicit TGoPageForm(TComponent* AOwner);
    int MinValue = 1;
    int MaxValue = 1;
    int Value() const { return value_; }
    void SetValue(int value);
    TLabel* PageNum = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

  private:
    int value_ = 1;
};
