#include "platform/windowing/popup_menu.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>

#include "platform/runtime/ansi.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"

namespace {

TPopupMenuHook& Hook() {
    static TPopupMenuHook hook;
    return hook;
}

}  // namespace

void SetPopupMenuHook(TPopupMenuHook hook) {
    Hook() = std::move(hook);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), items_(new TMenuItem(this)) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int X, int Y) {
    TApplication::Initialize();
    if (Hook()) {
        Hook()(this, X, Y);
        return;
    }
    // A menu of its own each time: the items' state is read as it is now.
    QMenu menu;
    TMenuItem* chosen = nullptr;
    for (int i = 0; i < items_->Count(); ++i) {
        TMenuItem* item = items_->Items(i);
        if (!item->Visible()) continue;
        if (item->Caption() == "-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(AnsiToUtf8(item->Caption())));
        action->setEnabled(item->Enabled());
        QObject::connect(action, &QAction::triggered, [&chosen, item] { chosen = item; });
    }
    menu.exec(QPoint(X, Y));
    if (chosen != nullptr) platform_detail::EnterComponent(chosen, [chosen] { chosen->Click(); });
}

TPoint MouseScreenPos() {
    TApplication::Initialize();
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

struct THintWindow::Impl {
    QLabel label;
};

THintWindow::THintWindow(TComponent* AOwner) : TComponent(AOwner) {
    TApplication::Initialize();
    impl_ = std::make_unique<Impl>();
    impl_->label.setWindowFlags(Qt::ToolTip);
}

THintWindow::~THintWindow() = default;

TRect THintWindow::CalcTextRect(const std::string& text) const {
    const QFontMetrics metrics(impl_->label.font());
    const QRect r = metrics.boundingRect(QString::fromStdString(AnsiToUtf8(text)));
    return {0, 0, r.width(), r.height()};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& text) {
    text_ = text;
    rect_ = rect;
    showing_ = true;
    impl_->label.setText(QString::fromStdString(AnsiToUtf8(text)));
    impl_->label.setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
    impl_->label.show();
}

void THintWindow::ReleaseHandle() {
    showing_ = false;
    impl_->label.hide();
}
