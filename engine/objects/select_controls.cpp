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

TSelectListBox* ListOf(const TLazyControl& control) {
    return static_cast<TSelectListBox*>(control.Made());
}
TComboBox* DropDownOf(const TLazyControl& control) {
    return static_cast<TComboBox*>(control.Made());
}
TMemo* MemoOf(const TLazyControl& control) {
    return static_cast<TMemo*>(control.Made());
}

// The sunken frame of a w x h control, and the canvas ready for the
// control's text: a clear brush (the brush's style back when the scope ends).
class FrameAndClearBrush {
  public:
    FrameAndClearBrush(TCanvas& canvas, int x, int y, int w, int h)
        : canvas_(canvas), style_(canvas.Brush().Style()) {
        DrawControlFrame(canvas, x, y, x + w, y + h, false);
        canvas.Brush().SetStyle(bsClear);
        SetBkMode(canvas.Handle(), TRANSPARENT);
    }
    ~FrameAndClearBrush() { canvas_.Brush().SetStyle(style_); }

  private:
    TCanvas& canvas_;
    TBrushStyle style_;
};

TRect TextClip(int x, int y, int w, int h) {
    return Rect(x + 4, y + 4, x + w - 8, y + h - 8);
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
    HasControl = true;
    ControlWidth = 100;
    ControlHeight = 40;
}

void TListBoxFormControlObj::CreateControl() {
    auto* list = new TSelectListBox(nullptr);
    UseFormFont(*list);
    list->SetMultiSelect(Multiple);
    TakeControl(list);
    Reset();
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

int TListBoxFormControlObj::PageChoice() const {
    int current = -1;
    for (int i = 0; i < Options.Count(); ++i)
        if (Option(i)->Selected) current = i;
    return current >= 0 ? current : Options.Count() > 0 ? 0 : -1;
}

void TListBoxFormControlObj::Reset() {
    TSelectListBox* made = ListOf(Control);
    if (!made) return;
    TSelectListBox& list = *made;
    list.Clear();
    for (int i = 0; i < Options.Count(); ++i) list.Add(Options.Strings(i));
    if (Multiple) {
        for (int i = 0; i < Options.Count(); ++i)
            if (Option(i)->Selected) list.SetSelected(i, true);
    } else if (const int choice = PageChoice(); choice >= 0) {
        list.SetItemIndex(choice);
    }
    if (list.ItemIndex() < 0 && list.Count() > 0) list.SetItemIndex(0);
    list.SetTopIndex(0);
}

bool TListBoxFormControlObj::Chosen(int index) const {
    if (TSelectListBox* list = ListOf(Control))
        return Multiple ? list->Selected(index) : list->ItemIndex() == index;
    return Multiple ? index < Options.Count() && Option(index)->Selected : PageChoice() == index;
}

void TListBoxFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    if (VisibleRows == -1) VisibleRows = std::clamp(Options.Count(), 1, 8);
    MeasureWith(canvas);
    const int clientHeight = canvas.TextHeight("A") * VisibleRows;
    const int clientWidth = canvas.TextWidth("A") * WidestOption + 15;
    // More options than rows: the list shows its scroll bar.
    TSelectListBox* list = ListOf(Control);
    const int rows = list ? list->Count() : Options.Count();
    const int bar = rows > VisibleRows ? ScrollBarExtent : 0;
    SetControlSize(clientWidth + FrameExtent + bar, clientHeight + FrameExtent);
}

void TListBoxFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    TSelectListBox* list = ListOf(Control);
    const int w = CurrentWidth(), h = CurrentHeight();
    const FrameAndClearBrush frame(canvas, x, y, w, h);
    MeasureWith(canvas);
    const int l = std::abs(canvas.Font().Height()) > 0 ? std::abs(canvas.Font().Height())
                                                       : canvas.TextHeight("A");
    // A list never shown stands at its top.
    const int top = list ? list->TopIndex() : 0;
    const int count = list ? list->Count() : Options.Count();
    const int last = std::min(count - 1, top + VisibleRows - 1);
    const TRect clip = TextClip(x, y, w, h);
    for (int i = top; i <= last; ++i)
        canvas.TextRect(clip, x + 4, y + 4 + (i - top) * l,
                        list ? list->Item(i) : Options.Strings(i));
}

bool TListBoxFormControlObj::SubmissionItem(int index, std::string& s) {
    TSelectListBox* list = ListOf(Control);
    if (index >= (list ? list->Count() : Options.Count())) return false;
    if (Chosen(index) && index < Options.Count()) s = OptionLine(index);
    return true;
}

// ---- Drop-down lists ---------------------------------------------------------

TComboFormControlObj::TComboFormControlObj(TSectionList* document, int pos,
                                           const TAttributeList* attributes)
    : TListBoxFormControlObj(DropDownTag{}, document, pos, attributes) {
    HasControl = true;
    ControlWidth = 100;
    ControlHeight = 22;
}

void TComboFormControlObj::CreateControl() {
    auto* list = new TComboBox(nullptr);
    list->SetStyle(csDropDownList);
    UseFormFont(*list);
    TakeControl(list);
    Reset();
}

void TComboFormControlObj::Reset() {
    TComboBox* made = DropDownOf(Control);
    if (!made) return;
    TComboBox& list = *made;
    list.Items().Clear();
    for (int i = 0; i < Options.Count(); ++i) list.Items().Add(Options.Strings(i));
    list.SetItemIndex(std::max(PageChoice(), 0));
}

int TComboFormControlObj::ItemIndex() const {
    if (TComboBox* list = DropDownOf(Control)) return list->ItemIndex();
    return PageChoice();
}

void TComboFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    // Characters of the list's own font, so that the widest option shows
    // whole (a narrower screen font would cut it); the height is the list's own.
    MeasureWith(canvas);
    SetControlSize(canvas.TextWidth("A") * WidestOption + 30, CurrentHeight());
}

void TComboFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    TComboBox* list = DropDownOf(Control);
    const int w = CurrentWidth(), h = CurrentHeight();
    const FrameAndClearBrush frame(canvas, x, y, w, h);
    MeasureWith(canvas);
    const int index = ItemIndex();
    if (index < 0) return;
    canvas.TextRect(TextClip(x, y, w, h), x + 4, y + 4,
                    list ? list->Items()[index] : Options.Strings(index));
}

bool TComboFormControlObj::SubmissionItem(int index, std::string& s) {
    TComboBox* list = DropDownOf(Control);
    if (index >= (list ? list->Items().Count() : Options.Count())) return false;
    if (ItemIndex() == index && index < Options.Count()) s = OptionLine(index);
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
    HasControl = true;
    ControlWidth = 200;
    ControlHeight = 80;
}

void TTextAreaFormControlObj::CreateControl() {
    auto* memo = new TMemo(nullptr);
    UseFormFont(*memo);
    const bool wrap = Wrap != "off";
    memo->SetWordWrap(wrap);
    memo->SetScrollBars(!wrap, true);
    // Enter in a text area breaks the line; the form's handler knows that.
    memo->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        Form->ControlKeyDown(sender, key, shift);
    };
    TakeControl(memo);
    Reset();
}

void TTextAreaFormControlObj::AddLine(const std::string& text) {
    Lines.Add(text);
}

void TTextAreaFormControlObj::Reset() {
    TMemo* memo = MemoOf(Control);
    if (!memo) return;
    memo->SetLines(Lines);
    memo->CaretToStart();
}

void TTextAreaFormControlObj::GetLines(TStrings& lines) const {
    if (TMemo* memo = MemoOf(Control))
        memo->GetLines(lines);
    else
        TMemo::LinesAsKept(Lines, lines);
}

void TTextAreaFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    MeasureWith(canvas);
    const int clientHeight = canvas.TextHeight("A") * Rows + 5;
    const int clientWidth = canvas.TextWidth("A") * Cols + 5;
    // The vertical bar always shows; the horizontal one only without wrapping.
    const int barBelow = Wrap == "off" ? ScrollBarExtent : 0;
    SetControlSize(clientWidth + FrameExtent + ScrollBarExtent,
                   clientHeight + FrameExtent + barBelow);
}

void TTextAreaFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const int w = CurrentWidth(), h = CurrentHeight();
    const FrameAndClearBrush frame(canvas, x, y, w, h);
    MeasureWith(canvas);
    TStringList lines;
    GetLines(lines);
    const int l = canvas.TextHeight("A");
    const int last = std::min(lines.Count() - 1, Rows - 1);
    const TRect clip = TextClip(x, y, w, h);
    for (int i = 0; i <= last; ++i) canvas.TextRect(clip, x + 4, y + 4 + i * l, lines.Strings(i));
}

bool TTextAreaFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    // The lines as typed, each break a CR LF; WRAP=hard sends the breaks the
    // wrapping made as well, which only a made control knows.
    TStringList lines;
    if (Wrap == "hard")
        static_cast<TMemo*>(Control.get())->GetWrappedLines(lines);
    else
        GetLines(lines);
    s = Name + "=";
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0) s += "\r\n";
        s += lines.Strings(i);
    }
    return true;
}
