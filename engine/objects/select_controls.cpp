// SELECT lists: list boxes and drop-down lists, and TEXTAREA text boxes.

#include <algorithm>
#include <cstdlib>

#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "engine/parse/attributes.h"
#include "engine/support/drawing_functions.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/text_controls.h"

namespace {

// Rows and columns beyond these would make a control taller or wider than
// any page; fewer than one would leave nothing to type into.
constexpr int MaxRows = 100;
constexpr int MaxCols = 500;

// The sizes below are of the client area, where the rows and lines show.
// The list and the memo draw a sunken frame around it (both sides together),
// and a scroll bar they show takes its room beside the client area, not
// from it.
constexpr int FrameExtent = 4;
constexpr int ScrollBarExtent = 20;

TSelectListBox& ListOf(const ControlPtr& control) {
    return static_cast<TSelectListBox&>(*control);
}
TComboBox& DropDownOf(const ControlPtr& control) {
    return static_cast<TComboBox&>(*control);
}
TMemo& MemoOf(const ControlPtr& control) {
    return static_cast<TMemo&>(*control);
}

// The sunken frame, and the canvas ready for the control's text: its font,
// a clear brush (the brush's style back when the scope ends).
class FrameAndFont {
  public:
    FrameAndFont(TCanvas& canvas, TWinControl& control, int x, int y)
        : canvas_(canvas), style_(canvas.Brush().Style()) {
        DrawControlFrame(canvas, x, y, x + control.Width(), y + control.Height(), false);
        canvas.Font().Assign(control.Font());
        canvas.Brush().SetStyle(bsClear);
        SetBkMode(canvas.Handle(), TRANSPARENT);
    }
    ~FrameAndFont() { canvas_.Brush().SetStyle(style_); }

  private:
    TCanvas& canvas_;
    TBrushStyle style_;
};

TRect TextClip(TWinControl& control, int x, int y) {
    return Rect(x + 4, y + 4, x + control.Width() - 8, y + control.Height() - 8);
}

}  // namespace

// ---- List boxes --------------------------------------------------------------

TListBoxFormControlObj::TListBoxFormControlObj(DropDownTag, TSectionList* document, int pos,
                                               const TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {
    TAttribute* a = nullptr;
    Multiple = attributes && attributes->Find(AttrMultiple, a);
    if (attributes && attributes->Find(AttrSize, a))
        VisibleRows = std::clamp<int>(a->Value, 1, MaxRows);
}

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, int pos,
                                               const TAttributeList* attributes)
    : TListBoxFormControlObj(DropDownTag{}, document, pos, attributes) {
    auto* list = new TSelectListBox(nullptr);
    UseFormFont(*list);
    list->SetMultiSelect(Multiple);
    TakeControl(list, 100, 40);
}

TListBoxFormControlObj::~TListBoxFormControlObj() {
    for (int i = 0; i < Options.Count(); ++i) delete static_cast<TOptionObj*>(Options.Objects(i));
}

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value,
                                       bool selected) {
    Options.AddObject(text, new TOptionObj(value, selected));
    WidestOption = std::max(WidestOption, static_cast<int>(text.size()));
}

const TOptionObj* TListBoxFormControlObj::Option(int index) const {
    return static_cast<const TOptionObj*>(Options.Objects(index));
}

std::string TListBoxFormControlObj::OptionLine(int index) const {
    const TOptionObj* option = Option(index);
    return Name + "=" + (option->Value.empty() ? Options.Strings(index) : option->Value);
}

void TListBoxFormControlObj::Reset() {
    TSelectListBox& list = ListOf(Control);
    list.Clear();
    for (int i = 0; i < Options.Count(); ++i) list.Add(Options.Strings(i));
    int current = -1;
    for (int i = 0; i < Options.Count(); ++i) {
        if (!Option(i)->Selected) continue;
        if (Multiple)
            list.SetSelected(i, true);
        else
            current = i;
    }
    if (current >= 0) list.SetItemIndex(current);
    if (list.ItemIndex() < 0 && list.Count() > 0) list.SetItemIndex(0);
    list.SetTopIndex(0);
}

void TListBoxFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    if (VisibleRows == -1) VisibleRows = std::clamp(Options.Count(), 1, 8);
    canvas.Font().Assign(Control->Font());
    const int clientHeight = canvas.TextHeight("A") * VisibleRows;
    const int clientWidth = canvas.TextWidth("A") * WidestOption + 15;
    // More options than rows: the list shows its scroll bar.
    const int bar = ListOf(Control).Count() > VisibleRows ? ScrollBarExtent : 0;
    Control->SetBounds(Control->Left(), Control->Top(), clientWidth + FrameExtent + bar,
                       clientHeight + FrameExtent);
    SyncSize();
}

void TListBoxFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    TSelectListBox& list = ListOf(Control);
    const FrameAndFont frame(canvas, *Control, x, y);
    const int l = std::abs(canvas.Font().Height()) > 0 ? std::abs(canvas.Font().Height())
                                                       : canvas.TextHeight("A");
    const int top = list.TopIndex();
    const int last = std::min(list.Count() - 1, top + VisibleRows - 1);
    const TRect clip = TextClip(*Control, x, y);
    for (int i = top; i <= last; ++i)
        canvas.TextRect(clip, x + 4, y + 4 + (i - top) * l, list.Item(i));
}

bool TListBoxFormControlObj::SubmissionItem(int index, std::string& s) {
    TSelectListBox& list = ListOf(Control);
    if (index >= list.Count()) return false;
    const bool chosen = Multiple ? list.Selected(index) : list.ItemIndex() == index;
    if (chosen && index < Options.Count()) s = OptionLine(index);
    return true;
}

// ---- Drop-down lists ---------------------------------------------------------

TComboFormControlObj::TComboFormControlObj(TSectionList* document, int pos,
                                           const TAttributeList* attributes)
    : TListBoxFormControlObj(DropDownTag{}, document, pos, attributes) {
    auto* list = new TComboBox(nullptr);
    list->SetStyle(csDropDownList);
    UseFormFont(*list);
    TakeControl(list, 100, 22);
}

void TComboFormControlObj::Reset() {
    TComboBox& list = DropDownOf(Control);
    list.Items().Clear();
    for (int i = 0; i < Options.Count(); ++i) list.Items().Add(Options.Strings(i));
    int current = -1;
    for (int i = 0; i < Options.Count(); ++i)
        if (Option(i)->Selected) current = i;
    list.SetItemIndex(current >= 0 ? current : 0);
}

void TComboFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    // Characters of the list's own font, so that the widest option shows
    // whole (a narrower screen font would cut it); the height is the list's own.
    canvas.Font().Assign(Control->Font());
    Control->SetWidth(canvas.TextWidth("A") * WidestOption + 30);
    SyncSize();
}

void TComboFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    TComboBox& list = DropDownOf(Control);
    const FrameAndFont frame(canvas, *Control, x, y);
    if (list.ItemIndex() < 0) return;
    canvas.TextRect(TextClip(*Control, x, y), x + 4, y + 4, list.Items()[list.ItemIndex()]);
}

bool TComboFormControlObj::SubmissionItem(int index, std::string& s) {
    TComboBox& list = DropDownOf(Control);
    if (index >= list.Items().Count()) return false;
    if (list.ItemIndex() == index && index < Options.Count()) s = OptionLine(index);
    return true;
}

// ---- Text areas --------------------------------------------------------------

TTextAreaFormControlObj::TTextAreaFormControlObj(TSectionList* document, int pos,
                                                 const TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {
    for (int i = 0; attributes && i < attributes->Count(); ++i) {
        const TAttribute* a = attributes->Items(i);
        if (a->Symbol == AttrCols)
            Cols = std::clamp<int>(a->Value, 1, MaxCols);
        else if (a->Symbol == AttrRows)
            Rows = std::clamp<int>(a->Value, 1, MaxRows);
        else if (a->Symbol == TagWrap)
            Wrap = LowerCase(a->Text);
    }
    if (Wrap != "soft" && Wrap != "hard") Wrap = "off";
    auto* memo = new TMemo(nullptr);
    UseFormFont(*memo);
    const bool wrap = Wrap != "off";
    memo->SetWordWrap(wrap);
    memo->SetScrollBars(!wrap, true);
    // Enter in a text area breaks the line; the form's handler knows that.
    memo->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        Form->ControlKeyDown(sender, key, shift);
    };
    TakeControl(memo, 200, 80);
}

void TTextAreaFormControlObj::AddLine(const std::string& text) {
    Lines.Add(text);
}

void TTextAreaFormControlObj::Reset() {
    TMemo& memo = MemoOf(Control);
    memo.SetLines(Lines);
    memo.CaretToStart();
}

void TTextAreaFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    canvas.Font().Assign(Control->Font());
    const int clientHeight = canvas.TextHeight("A") * Rows + 5;
    const int clientWidth = canvas.TextWidth("A") * Cols + 5;
    // The vertical bar always shows; the horizontal one only without wrapping.
    const int barBelow = Wrap == "off" ? ScrollBarExtent : 0;
    Control->SetBounds(Control->Left(), Control->Top(), clientWidth + FrameExtent + ScrollBarExtent,
                       clientHeight + FrameExtent + barBelow);
    SyncSize();
}

void TTextAreaFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const FrameAndFont frame(canvas, *Control, x, y);
    TStringList lines;
    MemoOf(Control).GetLines(lines);
    const int l = canvas.TextHeight("A");
    const int last = std::min(lines.Count() - 1, Rows - 1);
    const TRect clip = TextClip(*Control, x, y);
    for (int i = 0; i <= last; ++i) canvas.TextRect(clip, x + 4, y + 4 + i * l, lines.Strings(i));
}

bool TTextAreaFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    // The lines as typed, each break a CR LF; WRAP=hard sends the breaks the
    // wrapping made as well.
    TStringList lines;
    if (Wrap == "hard")
        MemoOf(Control).GetWrappedLines(lines);
    else
        MemoOf(Control).GetLines(lines);
    s = Name + "=";
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0) s += "\r\n";
        s += lines.Strings(i);
    }
    return true;
}
