#include "platform/windowing/speed_button.h"

void TSpeedButton::SetDown(bool value) {
    if (value == down_) return;
    if (!value && GroupIndex != 0 && !AllowAllUp) {
        // One of a group that must keep a choice stays down.
        bool other = false;
        if (Parent() != nullptr)
            for (int i = 0; i < Parent()->ControlCount(); ++i) {
                auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                if (b != nullptr && b != this && b->GroupIndex == GroupIndex && b->down_)
                    other = true;
            }
        if (!other) return;
    }
    down_ = value;
    ShowDown();
    if (down_ && GroupIndex != 0 && Parent() != nullptr)
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            if (b != nullptr && b != this && b->GroupIndex == GroupIndex && b->down_) {
                b->down_ = false;
                b->ShowDown();
            }
        }
}

void TSpeedButton::Click() {
    ShowDown();
    // A grouped button goes down when clicked; a lone one (GroupIndex 0
    // with AllowAllUp) toggles.
    if (GroupIndex != 0) {
        if (!down_)
            SetDown(true);
        else if (AllowAllUp)
            SetDown(false);
    }
    TButton::Click();
}
