#include "platform/windowing/menus.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/forms.h"

namespace platform_detail {

struct MenuItemImpl {
    QAction* action = nullptr;
    std::unique_ptr<QMenu> submenu;
    // The item's keys on its form's window. The toolkit gives a hidden
    // menu action no shortcut, so the keys live apart from the action,
    // which only shows the first of them.
    std::vector<QPointer<QShortcut>> shortcuts;
    QWidget* shortcutWindow = nullptr;
    std::vector<TShortCut> shortcutKeys;
};

struct MainMenuImpl {
    QMenuBar* bar = nullptr;
    // The bar's height for the form width it was measured at; measuring
    // lays out every caption, and the form asks at each realignment.
    int measuredHeight = -1;
    int measuredWidth = -1;
};

}  // namespace platform_detail

using platform_detail::EnterComponent;

namespace {

QKeySequence KeySequenceOf(TShortCut value) {
    int key = platform_detail::QtKeyOf(value & 0x0FFF);
    if (key == 0) return {};
    if (value & scShift) key |= Qt::SHIFT;
    if (value & scCtrl) key |= Qt::CTRL;
    if (value & scAlt) key |= Qt::ALT;
    return QKeySequence(key);
}

// A shortcut may be dropped while its own key is being handled (the
// handler changes the menu): it goes once the event has returned.
void DropShortCuts(platform_detail::MenuItemImpl& impl) {
    for (QPointer<QShortcut>& s : impl.shortcuts)
        if (s) {
            s->setEnabled(false);
            s->deleteLater();
        }
    impl.shortcuts.clear();
    impl.shortcutWindow = nullptr;
    impl.shortcutKeys.clear();
}

// An item that leaves its menu takes its keys, and those of its items, along.
void DropAllShortCuts(TMenuItem* item) {
    DropShortCuts(*item->Impl());
    for (int i = 0; i < item->Count(); ++i) DropAllShortCuts(item->Items(i));
}

}  // namespace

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
    DropShortCuts(*impl_);
    delete impl_->action;
}

TMainMenu* TMenuItem::TopMenu() const {
    const TMenuItem* top = this;
    while (top->parent_ != nullptr) top = top->parent_;
    return top->menu_;
}

void TMenuItem::ShowCaption() {
    // A separator draws as a line; with a text the style would show it as a heading.
    const bool separator = caption_ == "-";
    impl_->action->setSeparator(separator);
    if (separator) {
        impl_->action->setText(QString());
        return;
    }
    QString text = platform_detail::ToQt(caption_);
    // The key stands beside the caption, as in every menu; it is not the
    // action's shortcut (see MenuItemImpl).
    const QKeySequence key = KeySequenceOf(shortCut_);
    if (!key.isEmpty()) text += QLatin1Char('\t') + key.toString(QKeySequence::NativeText);
    impl_->action->setText(text);
}

void TMenuItem::SetCaption(const std::string& value) {
    caption_ = value;
    ShowCaption();
    // The bar and the menus show the action, which now has the text; only
    // an item on the bar itself may change the bar's layout.
    if (OnBar())
        if (TMainMenu* menu = TopMenu()) menu->ItemsChanged();
}

void TMenuItem::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    impl_->action->setVisible(value);
    // An item inside a menu shows or hides through its action; only one on
    // the bar changes the bar's layout.
    if (OnBar())
        if (TMainMenu* menu = TopMenu()) menu->ItemsChanged();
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
    ShowCaption();
    if (TMainMenu* menu = TopMenu()) {
        menu->SyncShortCuts(this);
        if (OnBar()) menu->ItemsChanged();
    }
}

void TMenuItem::SetSecondaryShortCuts(std::vector<TShortCut> value) {
    secondaryShortCuts_ = std::move(value);
    if (TMainMenu* menu = TopMenu()) menu->SyncShortCuts(this);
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
    DropAllShortCuts(item);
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
            // The menu's handler sets up its items before they show.
            QObject::connect(impl_->submenu.get(), &QMenu::aboutToShow,
                             [this] { EnterComponent(this, [this] { Click(); }); });
        }
        impl_->submenu->clear();
        for (TMenuItem* item : items_) impl_->submenu->addAction(item->impl_->action);
    }
    if (TMainMenu* menu = TopMenu()) {
        // A new item brings its keys (a removed one took its own along).
        menu->SyncShortCuts(this);
        // Only the bar's own list of items is the bar's layout.
        if (parent_ == nullptr) menu->ItemsChanged();
    }
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

bool TMenuItem::ShortCutClick() {
    // The menus on the way, outermost first, as if the user opened them.
    std::vector<TMenuItem*> way;
    for (TMenuItem* p = parent_; p != nullptr && p->parent_ != nullptr; p = p->parent_)
        way.insert(way.begin(), p);
    for (TMenuItem* menu : way) {
        if (!menu->Enabled()) return false;
        menu->Click();
    }
    if (!Enabled()) return false;
    Click();
    return true;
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
    SyncShortCuts(items_);
    ItemsChanged();
}

void TMainMenu::Detach() {
    delete impl_->bar;
    impl_->bar = nullptr;
    form_ = nullptr;
    SyncShortCuts(items_);
}

void TMainMenu::SyncShortCuts(TMenuItem* item) {
    platform_detail::MenuItemImpl& impl = *item->Impl();
    QWidget* window = form_ != nullptr ? form_->Window()->widget : nullptr;
    std::vector<TShortCut> keys;
    if (item->ShortCut() != 0) keys.push_back(item->ShortCut());
    for (TShortCut k : item->SecondaryShortCuts())
        if (k != 0) keys.push_back(k);
    if (window == nullptr) keys.clear();
    if (keys != impl.shortcutKeys || window != impl.shortcutWindow) {
        DropShortCuts(impl);
        for (TShortCut k : keys) {
            const QKeySequence sequence = KeySequenceOf(k);
            if (sequence.isEmpty()) continue;
            auto* shortcut = new QShortcut(sequence, window);
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated,
                             [item] { EnterComponent(item, [item] { item->ShortCutClick(); }); });
            impl.shortcuts.emplace_back(shortcut);
        }
        impl.shortcutWindow = window;
        impl.shortcutKeys = keys;
    }
    for (int i = 0; i < item->Count(); ++i) SyncShortCuts(item->Items(i));
}

int TMainMenu::BarHeight() const {
    if (impl_->bar == nullptr) return 0;
    bool any = false;
    for (int i = 0; i < items_->Count(); ++i) any = any || items_->Items(i)->Visible();
    if (!any) return 0;
    const int width = form_ != nullptr ? form_->Width() : -1;
    if (impl_->measuredHeight < 0 || impl_->measuredWidth != width) {
        impl_->measuredHeight = impl_->bar->sizeHint().height();
        impl_->measuredWidth = width;
    }
    return impl_->measuredHeight;
}

void TMainMenu::ItemsChanged() {
    impl_->measuredHeight = -1;
    LayOutBar();
}

void TMainMenu::LayOutBar() {
    QMenuBar* bar = impl_->bar;
    if (bar == nullptr) return;
    QList<QAction*> actions;
    for (int i = 0; i < items_->Count(); ++i) actions.append(items_->Items(i)->Impl()->action);
    if (bar->actions() != actions) {
        bar->clear();
        bar->addActions(actions);
        impl_->measuredHeight = -1;
    }
    const int h = BarHeight();
    bar->setGeometry(0, 0, form_->Width(), h);
    bar->setVisible(h > 0);
    if (h != form_->ClientRect().Top) form_->Realign();
}
