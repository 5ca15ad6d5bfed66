#pragma once

#include <string>

#include "platform/windowing/form_widgets.h"

// A box for a whole number, with two arrows that step it by one. The user may
// type any digits; Value is the number in the box kept between MinValue and
// MaxValue (MinValue while the box holds no number). A MaxValue below
// MinValue counts as MinValue. Keys reach OnKeyDown before the box, so a
// handler may take Enter or Escape (set the key to 0).
class TSpinEdit : public TInputControl {
  public:
    // Range 0..100, value 0, tab stop.
    explicit TSpinEdit(TComponent* AOwner);
    ~TSpinEdit() override;

    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int Value() const;
    // Kept inside the range; the box shows the number.
    void SetValue(int value);

    // The text as typed.
    std::string Text() const;
    // Selects all of the text: the next digit typed replaces it.
    void SelectAll();
    std::string SelText() const;

  private:
    void ApplyRange();

    int minValue_ = 0;
    int maxValue_ = 100;
};
