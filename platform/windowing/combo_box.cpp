// The combo box over the toolkit's own: its list, and of csDropDown its edit line.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include "platform/runtime/component_p.h"
#include "platform/runtime/exceptions.h"
#include "platform/windowing/controls_p.h"
#include "platform/windowing/text_controls.h"

using platform_detail::FromQt;
using platform_detail::ToQt;

namespace {

QComboBox* ComboOf(const TControl* control) {
    return static_cast<QComboBox*>(control->Window()->widget);
}

}  // namespace

// The items as a string list that writes through to the widget's list. The
// widget never changes its items by itself (typed text is not added to
// them), so the copy kept here for the strings stays the same as the list.
class TComboBox::TComboBoxItems : public TStrings {
  public:
    explicit TComboBoxItems(TComboBox* box) : box_(box) {}

    int Count() const override { return static_cast<int>(items_.size()); }
    const std::string& Strings(int index) const override { return items_.at(Check(index)).text; }
    void Put(int index, const std::string& s) override {
        items_.at(Check(index)).text = s;
        ComboOf(box_)->setItemText(index, ToQt(s));
    }
    void* Objects(int index) const override { return items_.at(Check(index)).object; }
    void PutObject(int index, void* object) override { items_.at(Check(index)).object = object; }
    int AddObject(const std::string& s, void* object) override {
        InsertObject(Count(), s, object);
        return Count() - 1;
    }
    void InsertObject(int index, const std::string& s, void* object) override {
        if (index < 0 || index > Count()) throw EListError("List index out of bounds");
        items_.insert(items_.begin() + index, Item{s, object});
        Keeping([&] { ComboOf(box_)->insertItem(index, ToQt(s)); });
    }
    void Delete(int index) override {
        items_.erase(items_.begin() + Check(index));
        Keeping([&] { ComboOf(box_)->removeItem(index); });
    }
    void Clear() override {
        items_.clear();
        Keeping([&] { ComboOf(box_)->clear(); });
    }

  private:
    struct Item {
        std::string text;
        void* object;
    };
    int Check(int index) const {
        if (index < 0 || index >= Count()) throw EListError("List index out of bounds");
        return index;
    }
    // A change of the list leaves the edit line's text as it was: the class
    // library's box keeps what was typed while its items change.
    template <typename F>
    void Keeping(F change) {
        QComboBox* w = ComboOf(box_);
        const bool editable = w->isEditable();
        const QString text = editable ? w->lineEdit()->text() : QString();
        const bool first = !editable && w->count() == 0;
        change();
        if (editable)
            w->lineEdit()->setText(text);
        else if (first)
            w->setCurrentIndex(-1);  // a first item is not chosen by itself
    }
    TComboBox* box_;
    std::vector<Item> items_;
};

TComboBox::TComboBox(TComponent* AOwner)
    : TInputControl(AOwner, platform_detail::DropDownWindow),
      items_(std::make_unique<TComboBoxItems>(this)) {
    QComboBox* w = ComboOf(this);
    w->setInsertPolicy(QComboBox::NoInsert);
    w->setMaxVisibleItems(8);
    // A choice from the list, by mouse or by key, is a click and a change.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), w, [this](int) {
        platform_detail::EnterComponent(this, [this] {
            Click();
            if (!InState(csDestroying) && OnChange) OnChange(this);
        });
    });
    SetStyle(csDropDown);
    SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

void TComboBox::SetStyle(TComboBoxStyle value) {
    style_ = value;
    QComboBox* w = ComboOf(this);
    const bool editable = value == csDropDown;
    if (w->isEditable() == editable) return;
    w->setEditable(editable);
    if (editable) {
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, [this](const QString&) {
            platform_detail::EnterComponent(this, [this] {
                if (OnChange) OnChange(this);
            });
        });
    }
}

std::string TComboBox::Text() const {
    QComboBox* w = ComboOf(this);
    return FromQt(w->isEditable() ? w->lineEdit()->text() : w->currentText());
}

void TComboBox::SetText(const std::string& value) {
    QComboBox* w = ComboOf(this);
    if (w->isEditable()) {
        w->lineEdit()->setText(ToQt(value));
        return;
    }
    SetItemIndex(items_->IndexOf(value));
}

TStrings& TComboBox::Items() {
    return *items_;
}

int TComboBox::ItemIndex() const {
    return ComboOf(this)->currentIndex();
}

void TComboBox::SetItemIndex(int value) {
    QComboBox* w = ComboOf(this);
    w->setCurrentIndex(value >= 0 && value < w->count() ? value : -1);
}

bool TComboBox::DroppedDown() const {
    QAbstractItemView* view = ComboOf(this)->view();
    return view != nullptr && view->window()->isVisible();
}
