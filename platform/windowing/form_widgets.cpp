#include "platform/windowing/form_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <functional>

#include "platform/graphics/gdi.h"
#include "platform/runtime/component_p.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/controls_p.h"

using platform_detail::ControlWindow;
using platform_detail::EnterComponent;
using platform_detail::FromQt;
using platform_detail::ToQt;

namespace platform_detail {

QWidget* MakeInputWidget(ControlWindow* window, int kind) {
    switch (kind) {
        case EditWindow:
            return Linked<QLineEdit>(window);
        case MemoWindow:
            return Linked<QPlainTextEdit>(window);
        case CheckBoxWindow:
            return Linked<QCheckBox>(window);
        case RadioButtonWindow:
            return Linked<QRadioButton>(window);
        case DropDownWindow:
            return Linked<QComboBox>(window);
        default:
            return Linked<QListWidget>(window);
    }
}

}  // namespace platform_detail

namespace {

template <typename W>
W* WidgetOf(const TControl* control) {
    return static_cast<W*>(control->Window()->widget);
}

// The widget's key hook, for the kinds that have one.
void SetKeyHook(QWidget* widget, std::function<bool(QKeyEvent*)> hook) {
    if (auto* w = dynamic_cast<platform_detail::KeyHook*>(widget)) w->onKey = std::move(hook);
}

}  // namespace

// ---- TInputControl ----------------------------------------------------------

TInputControl::TInputControl(TComponent* AOwner, int kind) : TWinControl(AOwner, kind) {
    QWidget* w = Window()->widget;
    w->setFocusPolicy(Qt::StrongFocus);
    w->setMouseTracking(false);
    SetTabStop(true);
    w->setFocusPolicy(Qt::StrongFocus);
    SetKeyHook(w, [this](QKeyEvent* e) {
        return KeyFromWidget(e->key(), e->modifiers(), FromQt(e->text()));
    });
}

void TInputControl::UseFont(const std::string& name, int points) {
    Font().SetName(name);
    Font().SetSize(points);
    QFont font(ToQt(name));
    // Pixel sizes as the layer measures them: 96 pixels to the inch.
    font.setPixelSize(std::max(1, MulDiv(points, 96, 72)));
    Window()->widget->setFont(font);
}

bool TInputControl::KeyFromWidget(int qtKey, int modifiers, const std::string& text) {
    uint16_t key = platform_detail::VirtualKeyOf(qtKey);
    const TShiftState shift =
        platform_detail::ShiftOf(static_cast<Qt::KeyboardModifiers>(modifiers), Qt::NoButton);
    bool swallowed = false;
    EnterComponent(this, [&] {
        if (key != 0) {
            KeyDown(key, shift);
            if (key == 0 || InState(csDestroying)) {
                swallowed = true;
                return;
            }
        }
        // The character follows its key, as WM_CHAR follows WM_KEYDOWN; Tab
        // moves the focus and types nothing.
        if (text.empty() || qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) return;
        char ch = text[0];
        KeyPress(ch);
        swallowed = ch == 0 || InState(csDestroying);
    });
    return swallowed || InState(csDestroying);
}

void TInputControl::ClickFromWidget() {
    EnterComponent(this, [this] { Click(); });
}

// ---- TEdit ------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TInputControl(AOwner, platform_detail::EditWindow) {}

std::string TEdit::Text() const {
    return FromQt(WidgetOf<QLineEdit>(this)->text());
}

void TEdit::SetText(const std::string& value) {
    WidgetOf<QLineEdit>(this)->setText(ToQt(value));
}

namespace {

// The toolkit's own limit stands for "none".
int EditLimit(int maxLength) {
    return maxLength > 0 ? maxLength : 32767;
}

}  // namespace

void TEdit::SetMaxLength(int value) {
    WidgetOf<QLineEdit>(this)->setMaxLength(EditLimit(value));
}

std::string TEdit::TextAsKept(const std::string& text, int maxLength) {
    return FromQt(ToQt(text).left(EditLimit(maxLength)));
}

void TEdit::SetPasswordChar(char value) {
    passwordChar_ = value;
    WidgetOf<QLineEdit>(this)->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
}

// ---- TMemo ------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TInputControl(AOwner, platform_detail::MemoWindow) {
    auto* w = WidgetOf<QPlainTextEdit>(this);
    w->setLineWrapMode(QPlainTextEdit::NoWrap);
    w->setTabChangesFocus(true);
}

namespace {

QString JoinedLines(const TStrings& lines) {
    QStringList parts;
    for (int i = 0; i < lines.Count(); ++i) parts << ToQt(lines.Strings(i));
    return parts.join(QChar('\n'));
}

void SplitLines(const QString& text, TStrings& lines) {
    lines.Clear();
    const QStringList parts = text.split(QChar('\n'));
    for (const QString& part : parts) lines.Add(FromQt(part));
}

}  // namespace

void TMemo::GetLines(TStrings& lines) const {
    SplitLines(WidgetOf<QPlainTextEdit>(this)->toPlainText(), lines);
}

void TMemo::SetLines(const TStrings& lines) {
    WidgetOf<QPlainTextEdit>(this)->setPlainText(JoinedLines(lines));
}

void TMemo::LinesAsKept(const TStrings& lines, TStrings& kept) {
    // The memo's document turns the text into its blocks and back, as the
    // widget's would.
    QTextDocument document;
    document.setPlainText(JoinedLines(lines));
    SplitLines(document.toPlainText(), kept);
}

void TMemo::GetWrappedLines(TStrings& lines) const {
    auto* w = WidgetOf<QPlainTextEdit>(this);
    lines.Clear();
    for (QTextBlock block = w->document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout* layout = block.layout();
        const int count = layout ? layout->lineCount() : 0;
        if (count <= 1) {
            lines.Add(FromQt(text));
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = layout->lineAt(i);
            lines.Add(FromQt(text.mid(line.textStart(), line.textLength())));
        }
    }
}

void TMemo::SetWordWrap(bool value) {
    wordWrap_ = value;
    WidgetOf<QPlainTextEdit>(this)->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth
                                                          : QPlainTextEdit::NoWrap);
}

void TMemo::SetScrollBars(bool h, bool v) {
    auto* w = WidgetOf<QPlainTextEdit>(this);
    w->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::CaretToStart() {
    auto* w = WidgetOf<QPlainTextEdit>(this);
    QTextCursor cursor = w->textCursor();
    cursor.movePosition(QTextCursor::Start);
    w->setTextCursor(cursor);
    w->verticalScrollBar()->setValue(0);
    w->horizontalScrollBar()->setValue(0);
}

// ---- TCheckBox, TRadioButton ------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TInputControl(AOwner, platform_detail::CheckBoxWindow) {
    auto* w = WidgetOf<QCheckBox>(this);
    QObject::connect(w, &QAbstractButton::clicked, w, [this] { ClickFromWidget(); });
}

bool TCheckBox::Checked() const {
    return WidgetOf<QCheckBox>(this)->isChecked();
}

void TCheckBox::SetChecked(bool value) {
    WidgetOf<QCheckBox>(this)->setChecked(value);
}

TRadioButton::TRadioButton(TComponent* AOwner)
    : TInputControl(AOwner, platform_detail::RadioButtonWindow) {
    auto* w = WidgetOf<QRadioButton>(this);
    w->setAutoExclusive(false);
    // A click on a checked button leaves it checked, as radio buttons do.
    QObject::connect(w, &QAbstractButton::clicked, w, [this, w] {
        w->setChecked(true);
        ClickFromWidget();
    });
}

bool TRadioButton::Checked() const {
    return WidgetOf<QRadioButton>(this)->isChecked();
}

void TRadioButton::SetChecked(bool value) {
    WidgetOf<QRadioButton>(this)->setChecked(value);
}

// ---- TSelectListBox ---------------------------------------------------------

TSelectListBox::TSelectListBox(TComponent* AOwner)
    : TInputControl(AOwner, platform_detail::ListWindow) {
    auto* w = WidgetOf<QListWidget>(this);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(w, &QListWidget::itemClicked, w,
                     [this](QListWidgetItem*) { ClickFromWidget(); });
}

void TSelectListBox::SetMultiSelect(bool value) {
    multiSelect_ = value;
    WidgetOf<QListWidget>(this)->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
}

void TSelectListBox::Clear() {
    WidgetOf<QListWidget>(this)->clear();
}

void TSelectListBox::Add(const std::string& text) {
    WidgetOf<QListWidget>(this)->addItem(ToQt(text));
}

int TSelectListBox::Count() const {
    return WidgetOf<QListWidget>(this)->count();
}

std::string TSelectListBox::Item(int index) const {
    QListWidgetItem* item = WidgetOf<QListWidget>(this)->item(index);
    return item ? FromQt(item->text()) : std::string();
}

bool TSelectListBox::Selected(int index) const {
    QListWidgetItem* item = WidgetOf<QListWidget>(this)->item(index);
    return item && item->isSelected();
}

void TSelectListBox::SetSelected(int index, bool value) {
    if (QListWidgetItem* item = WidgetOf<QListWidget>(this)->item(index)) item->setSelected(value);
}

int TSelectListBox::ItemIndex() const {
    return WidgetOf<QListWidget>(this)->currentRow();
}

void TSelectListBox::SetItemIndex(int value) {
    auto* w = WidgetOf<QListWidget>(this);
    if (value < 0 || value >= w->count()) {
        w->setCurrentRow(-1);
        return;
    }
    // In a multiple-selection list the current item keeps the selection as it is.
    w->setCurrentRow(
        value, multiSelect_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
}

int TSelectListBox::TopIndex() const {
    auto* w = WidgetOf<QListWidget>(this);
    QListWidgetItem* item = w->itemAt(2, 2);
    return item ? w->row(item) : 0;
}

void TSelectListBox::SetTopIndex(int value) {
    auto* w = WidgetOf<QListWidget>(this);
    if (QListWidgetItem* item = w->item(value))
        w->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

int TSelectListBox::ItemHeight() const {
    auto* w = WidgetOf<QListWidget>(this);
    const int h = w->count() > 0 ? w->sizeHintForRow(0) : 0;
    return h > 0 ? h : w->fontMetrics().height();
}
