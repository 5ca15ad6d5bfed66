#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/region.h"
#include "platform/runtime/component.h"
#include "platform/windowing/menus.h"

// A menu opened at a point of the screen (the right-click menu). Its items
// are the children of Items(). Popup goes through a hook when one is set, so
// tests see where it opened and choose an item; otherwise the toolkit's menu
// runs until the user chooses or dismisses it.
class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return items_; }
    // Opens the menu at (X, Y) on the screen and returns once it is closed
    // (the chosen item's OnClick has run by then).
    void Popup(int X, int Y);

  private:
    TMenuItem* items_;
};

using TPopupMenuHook = std::function<void(TPopupMenu* Menu, int X, int Y)>;
void SetPopupMenuHook(TPopupMenuHook hook);

// The mouse position on the screen.
TPoint MouseScreenPos();

// A small window with one line of text beside the mouse.
class THintWindow : public TComponent {
  public:
    explicit THintWindow(TComponent* AOwner);
    ~THintWindow() override;

    // The text's extent in the hint's font, as a rectangle at 0, 0.
    TRect CalcTextRect(const std::string& text) const;
    void ActivateHint(const TRect& rect, const std::string& text);
    void ReleaseHandle();
    bool Showing() const { return showing_; }
    const std::string& Text() const { return text_; }
    const TRect& HintRect() const { return rect_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool showing_ = false;
    std::string text_;
    TRect rect_{};
};
