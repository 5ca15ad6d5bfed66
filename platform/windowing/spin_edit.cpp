#include "platform/windowing/spin_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <functional>

#include "platform/windowing/controls_p.h"

namespace platform_detail {
namespace {

// The toolkit's spin box, letting its control see each key first. It takes
// any digits, also a number beyond the range: the number is brought into the
// range when it is read, not refused while it is typed.
class SpinBoxWidget : public BridgeWidget<QSpinBox> {
  public:
    std::function<bool(QKeyEvent*)> onKey;

    QLineEdit* Edit() const { return lineEdit(); }
    QString TextOf(int value) const { return textFromValue(value); }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (auto hook = onKey; hook && hook(e)) return;
        BridgeWidget<QSpinBox>::keyPressEvent(e);
    }

    QValidator::State validate(QString& input, int&) const override {
        const QString t = input.trimmed();
        const bool negative = t.startsWith(QChar('-')) && minimum() < 0;
        const QString digits = negative ? t.mid(1) : t;
        if (digits.isEmpty()) return QValidator::Intermediate;
        // Ten digits are as many as a 32-bit number has.
        if (digits.size() > 10) return QValidator::Invalid;
        for (QChar c : digits)
            if (!c.isDigit()) return QValidator::Invalid;
        return QValidator::Acceptable;
    }

    int valueFromText(const QString& text) const override {
        return Interpret(text, minimum(), maximum());
    }

  public:
    static int Interpret(const QString& text, int min, int max) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok) return min;
        return static_cast<int>(std::clamp<qlonglong>(n, min, max));
    }
};

SpinBoxWidget* SpinOf(const TControl* control) {
    return static_cast<SpinBoxWidget*>(control->Window()->widget);
}

}  // namespace

QWidget* MakeSpinEditWidget(ControlWindow* window) {
    auto* w = new SpinBoxWidget();
    w->link = window;
    return w;
}

}  // namespace platform_detail

using platform_detail::FromQt;
using platform_detail::SpinOf;

TSpinEdit::TSpinEdit(TComponent* AOwner) : TInputControl(AOwner, platform_detail::SpinEditWindow) {
    auto* w = SpinOf(this);
    // Typed digits count as the value at once, not only when the box is left.
    w->setKeyboardTracking(true);
    w->onKey = [this](QKeyEvent* e) {
        return KeyFromWidget(e->key(), e->modifiers(), FromQt(e->text()));
    };
    ApplyRange();
    SetValue(0);
    SetBounds(0, 0, 121, 22);
}

TSpinEdit::~TSpinEdit() {
    // The widget may outlive the control for the rest of its event.
    SpinOf(this)->onKey = nullptr;
}

void TSpinEdit::ApplyRange() {
    // The widget's range is the one every value is kept in.
    SpinOf(this)->setRange(minValue_, std::max(minValue_, maxValue_));
}

void TSpinEdit::SetMinValue(int value) {
    minValue_ = value;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int value) {
    maxValue_ = value;
    ApplyRange();
}

int TSpinEdit::Value() const {
    const auto* w = SpinOf(this);
    return platform_detail::SpinBoxWidget::Interpret(w->cleanText(), w->minimum(), w->maximum());
}

void TSpinEdit::SetValue(int value) {
    auto* w = SpinOf(this);
    w->setValue(value);
    // The box shows the number even when a typed one out of range had left it
    // at the same value.
    w->Edit()->setText(w->TextOf(w->value()));
}

std::string TSpinEdit::Text() const {
    return FromQt(SpinOf(this)->Edit()->text());
}

void TSpinEdit::SelectAll() {
    SpinOf(this)->selectAll();
}

std::string TSpinEdit::SelText() const {
    return FromQt(SpinOf(this)->Edit()->selectedText());
}
