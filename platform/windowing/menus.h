#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

// Menus: items with a caption ("&" marks the access key, "-" is a
// separator), visibility, enabled and checked state and a click event; the
// main menu is the bar of a form (TForm::SetMenu). Items own the items added
// to them.
//
// An item that holds items raises its OnClick each time its menu opens, before
// the menu shows, so that the handler can set the items' state. The shortcuts
// of a main menu's items work while the form is the active window, whether
// the items are visible or not: the key raises the OnClick of each menu on the
// way to the item (as opening them would) and then, when the item is enabled,
// the item's own.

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
    // Further keys that choose the item; the menu shows only ShortCut.
    const std::vector<TShortCut>& SecondaryShortCuts() const { return secondaryShortCuts_; }
    void SetSecondaryShortCuts(std::vector<TShortCut> value);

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
    // What one of the item's shortcuts does: the OnClick of every menu above
    // it, then, when it is enabled, its own. Answers whether it was clicked.
    bool ShortCutClick();

    platform_detail::MenuItemImpl* Impl() const { return impl_.get(); }

  private:
    void Rebuild();
    void ShowCaption();
    TMainMenu* TopMenu() const;
    // Whether the item stands on the bar itself (not inside a menu).
    bool OnBar() const { return parent_ != nullptr && parent_->parent_ == nullptr; }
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
    std::vector<TShortCut> secondaryShortCuts_;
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
    // Lays out the bar again (its items, their visibility, its height).
    void ItemsChanged();
    // Sets the bar's items and height for the form's width as they stand;
    // measures again only what changed since.
    void LayOutBar();
    // Gives the item and every item below it the shortcuts it has now,
    // bound to the form's window; called where keys or the tree change.
    void SyncShortCuts(TMenuItem* item);

  private:
    TMenuItem* items_;
    std::unique_ptr<platform_detail::MainMenuImpl> impl_;
    TForm* form_ = nullptr;
};
