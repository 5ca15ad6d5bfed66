#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

// Menus: items with a caption ("&" marks the access key, "-" is a
// separator), visibility, enabled and checked state and a click event; the
// main menu is the bar of a form (TForm::SetMenu). Items own the items added
// to them.

class TForm;
class TMainMenu;

namespace platform_detail {
struct MenuItemImpl;
struct MainMenuImpl;
}  // namespace platform_detail

// A shortcut: a virtual key with scMod* flags, as the class library packs it.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* Parent() const { return parent_; }
    // The item moves into this one (and into its ownership).
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);

    // Raises OnClick, as choosing the item does.
    virtual void Click();
    TNotifyEvent OnClick;

    platform_detail::MenuItemImpl* Impl() const { return impl_.get(); }

  private:
    void Rebuild();
    friend class TMainMenu;
    std::unique_ptr<platform_detail::MenuItemImpl> impl_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMainMenu* menu_ = nullptr;
    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    TShortCut shortCut_ = 0;
};

class TMainMenu : public TComponent {
  public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;

    // The items of the bar.
    TMenuItem* Items() const { return items_; }

    // Inside the layer: the form whose bar this is.
    void AttachTo(TForm* form);
    void Detach();
    // The bar's height on its form (0 when it shows no item).
    int BarHeight() const;
    void ItemsChanged();

  private:
    TMenuItem* items_;
    std::unique_ptr<platform_detail::MainMenuImpl> impl_;
    TForm* form_ = nullptr;
};
