#include "platform/windowing/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

#include "platform/runtime/ansi.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/forms.h"

namespace platform_detail {

struct MenuItemImpl {
    QAction* action = nullptr;
    std::unique_ptr<QMenu> submenu;
};

struct MainMenuImpl {
    QMenuBar* bar = nullptr;
};

}  // namespace platform_detail

using platform_detail::EnterComponent;

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), impl_(std::make_unique<platform_detail::MenuItemImpl>()) {
    TApplication::Initialize();
    impl_->action = new QAction();
    QObject::connect(impl_->action, &QAction::triggered,
                     [this] { EnterComponent(this, [this] { Click(); }); });
}

TMenuItem::~TMenuItem() {
    while (!items_.empty()) delete items_.back();
    if (parent_ != nullptr) parent_->Remove(this);
    delete impl_->action;
}

void TMenuItem::SetCaption(const std::string& value) {
    caption_ = value;
    impl_->action->setSeparator(value == "-");
    impl_->action->setText(QString::fromStdString(AnsiToUtf8(value)));
    if (menu_ != nullptr) menu_->ItemsChanged();
}

void TMenuItem::SetVisible(bool value) {
    visible_ = value;
    impl_->action->setVisible(value);
    TMenuItem* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    if (top->menu_ != nullptr) top->menu_->ItemsChanged();
}

void TMenuItem::SetEnabled(bool value) {
    enabled_ = value;
    impl_->action->setEnabled(value);
}

void TMenuItem::SetChecked(bool value) {
    checked_ = value;
    impl_->action->setCheckable(value || impl_->action->isCheckable());
    impl_->action->setChecked(value);
}

void TMenuItem::SetShortCut(TShortCut value) {
    shortCut_ = value;
    int key = platform_detail::QtKeyOf(value & 0x0FFF);
    if (key == 0) {
        impl_->action->setShortcut(QKeySequence());
        return;
    }
    if (value & scShift) key |= Qt::SHIFT;
    if (value & scCtrl) key |= Qt::CTRL;
    if (value & scAlt) key |= Qt::ALT;
    impl_->action->setShortcut(QKeySequence(key));
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item->parent_ != nullptr) item->parent_->Remove(item);
    if (item->Owner() != this) {
        if (item->Owner() != nullptr) item->Owner()->RemoveComponent(item);
        InsertComponent(item);
    }
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Rebuild();
}

void TMenuItem::Rebuild() {
    if (items_.empty()) {
        impl_->action->setMenu(nullptr);
        impl_->submenu.reset();
    } else {
        if (!impl_->submenu) {
            impl_->submenu = std::make_unique<QMenu>();
            impl_->action->setMenu(impl_->submenu.get());
        }
        impl_->submenu->clear();
        for (TMenuItem* item : items_) impl_->submenu->addAction(item->impl_->action);
    }
    TMenuItem* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    if (top->menu_ != nullptr) top->menu_->ItemsChanged();
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TMainMenu::TMainMenu(TComponent* AOwner)
    : TComponent(AOwner),
      items_(new TMenuItem(this)),
      impl_(std::make_unique<platform_detail::MainMenuImpl>()) {
    items_->menu_ = this;
}

TMainMenu::~TMainMenu() {
    if (form_ != nullptr) form_->SetMenu(nullptr);
    // The items go while the menu can still take their news.
    items_->menu_ = nullptr;
    delete items_;
}

void TMainMenu::AttachTo(TForm* form) {
    form_ = form;
    impl_->bar = new QMenuBar(form->Window()->widget);
    ItemsChanged();
}

void TMainMenu::Detach() {
    delete impl_->bar;
    impl_->bar = nullptr;
    form_ = nullptr;
}

int TMainMenu::BarHeight() const {
    if (impl_->bar == nullptr) return 0;
    bool any = false;
    for (int i = 0; i < items_->Count(); ++i) any = any || items_->Items(i)->Visible();
    return any ? impl_->bar->sizeHint().height() : 0;
}

void TMainMenu::ItemsChanged() {
    QMenuBar* bar = impl_->bar;
    if (bar == nullptr) return;
    bar->clear();
    for (int i = 0; i < items_->Count(); ++i) bar->addAction(items_->Items(i)->Impl()->action);
    const int h = BarHeight();
    bar->setGeometry(0, 0, form_->Width(), h);
    bar->setVisible(h > 0);
    if (h != form_->ClientRect().Top) form_->Realign();
}
