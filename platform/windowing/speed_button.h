#pragma once

#include "platform/windowing/text_controls.h"

// A tool bar button that can stay down; it never takes the focus. Buttons
// of one GroupIndex (other than 0) under the same parent are one choice:
// putting one down puts the others up; AllowAllUp lets the down one come up
// again by itself.
class TSpeedButton : public TButton {
  public:
    explicit TSpeedButton(TComponent* AOwner);
    bool Down() const { return down_; }
    void SetDown(bool value);
    int GroupIndex = 0;
    bool AllowAllUp = false;

    void Click() override;

  private:
    // The widget shows down_ (a click on it has toggled it by itself).
    void ShowDown();
    bool down_ = false;
};
