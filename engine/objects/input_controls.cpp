// The INPUT controls: text fields, buttons, check boxes, radio buttons,
// hidden fields and image buttons.

#include <algorithm>
#include <memory>

#include "engine/blocks/cell.h"
#include "engine/document/section_list.h"
#include "engine/objects/form_controls.h"
#include "engine/parse/attributes.h"
#include "engine/support/drawing_functions.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/sysutils.h"
#include "platform/windowing/form_widgets.h"
#include "platform/windowing/text_controls.h"

namespace {

// A SIZE beyond this many characters would make a field wider than any page.
constexpr int MaxEditSize = 500;

// SIZE of a text field: its number when above 0; else, for "40,1" or "40 1",
// the number before the first blank or comma (20 when it is none).
int EditSizeFrom(const TAttribute& a) {
    if (a.Value > 0) return std::min<int>(a.Value, MaxEditSize);
    const size_t cut = a.Text.find_first_of(" ,", 1);
    if (cut == std::string::npos) return 20;
    const int n = StrToIntDef(a.Text.substr(0, cut), 20);
    return std::clamp(n, 1, MaxEditSize);
}

// Text over the picture with a clear brush, as a control shows it; the
// brush's style is back as it was when the scope ends.
class ClearBrush {
  public:
    explicit ClearBrush(TCanvas& canvas) : canvas_(canvas), style_(canvas.Brush().Style()) {
        canvas.Brush().SetStyle(bsClear);
        SetBkMode(canvas.Handle(), TRANSPARENT);
    }
    ~ClearBrush() { canvas_.Brush().SetStyle(style_); }

  private:
    TCanvas& canvas_;
    TBrushStyle style_;
};

// The upper-left half of the outline that an inside-frame pen of the given
// width draws around the circle of the size x size box at (x, y), painted
// over in color: the half above the diagonal from the lower-left corner to
// the upper-right one. There is no arc to draw it with, so it is filled row
// by row from the same ring of pixels the outline covers; the brush is back
// as it was afterwards.
void ShadeUpperLeftOfRing(TCanvas& canvas, int x, int y, int size, int width, TColor color) {
    std::unique_ptr<TRegion> ring(CreateEllipticRgn(x, y, x + size, y + size));
    const std::unique_ptr<TRegion> inner(
        CreateEllipticRgn(x + width, y + width, x + size - width, y + size - width));
    CombineRgn(ring.get(), ring.get(), inner.get(), RGN_DIFF);
    const TColor brushColor = canvas.Brush().Color();
    const TBrushStyle brushStyle = canvas.Brush().Style();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    for (const TRect& r : ring->Rects)
        for (int row = r.Top; row < r.Bottom; ++row) {
            // Pixels whose centres lie above the diagonal, and those on it.
            const int right = std::min(r.Right, x + y + size - row);
            if (right > r.Left) canvas.FillRect(Rect(r.Left, row, right, row + 1));
        }
    canvas.Brush().SetColor(brushColor);
    canvas.Brush().SetStyle(brushStyle);
}

}  // namespace

// ---- Text fields -------------------------------------------------------------

TEditFormControlObj::TEditFormControlObj(TSectionList* document, int pos,
                                         const TAttributeList* attributes, std::string typeText)
    : TFormControlObj(document, pos, attributes), TypeText(std::move(typeText)) {
    TAttribute* a = nullptr;
    if (attributes && attributes->Find(AttrSize, a)) EditSize = EditSizeFrom(*a);
    if (attributes && attributes->Find(AttrMaxLength, a)) MaxLength = std::max(0, a->Value);
    HasControl = true;
    ControlWidth = 120;
    ControlHeight = 20;
}

void TEditFormControlObj::CreateControl() {
    auto* edit = new TEdit(nullptr);
    UseFormFont(*edit);
    edit->SetText(Value);
    edit->SetMaxLength(MaxLength);
    if (TypeText == "password") edit->SetPasswordChar('*');
    edit->OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        Form->ControlKeyDown(sender, key, shift);
    };
    TakeControl(edit);
}

std::string TEditFormControlObj::Text() const {
    if (auto* edit = static_cast<TEdit*>(Control.Made())) return edit->Text();
    return TEdit::TextAsKept(Value, MaxLength);
}

void TEditFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    MeasureWith(canvas);
    SetControlSize(canvas.TextWidth("A") * EditSize + 5, CurrentHeight());
}

void TEditFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const int w = CurrentWidth(), h = CurrentHeight();
    DrawControlFrame(canvas, x, y, x + w, y + h, false);
    // A password prints as asterisks, never as what was typed.
    std::string text = Text();
    if (TypeText == "password") text.assign(text.size(), '*');
    MeasureWith(canvas);
    const ClearBrush clear(canvas);
    const int fontHeight = canvas.TextHeight("A");
    canvas.TextRect(Rect(x + 4, y, x + w - 8, y + h), x + 4, y + (h - fontHeight) / 2, text);
}

void TEditFormControlObj::Reset() {
    if (auto* edit = static_cast<TEdit*>(Control.Made())) edit->SetText(Value);
}

bool TEditFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    s = Name + "=" + Text();
    return true;
}

// ---- Buttons -----------------------------------------------------------------

TButtonFormControlObj::TButtonFormControlObj(TSectionList* document, int pos,
                                             const TAttributeList* attributes, std::string typeText)
    : TFormControlObj(document, pos, attributes), TypeText(std::move(typeText)) {
    ButtonKind = TypeText == "submit" ? 0 : TypeText == "reset" ? 1 : 2;
    if (Value.empty()) Value = ButtonKind == 0 ? "Submit" : ButtonKind == 1 ? "Reset" : "Button";
    TAttribute* a = nullptr;
    if (attributes && attributes->Find(AttrOnClick, a)) OnClickText = a->Text;
    HasControl = true;
    ControlWidth = 75;
    ControlHeight = 25;
}

void TButtonFormControlObj::CreateControl() {
    auto* button = new TButton(nullptr);
    UseFormFont(*button);
    button->SetCaption(Value);
    button->OnClick = [this](TObject* sender) { ButtonClick(sender); };
    TakeControl(button);
}

void TButtonFormControlObj::SetSizeFromFont(TCanvas& canvas) {
    MeasureWith(canvas);
    SetControlSize(canvas.TextWidth(Value) + 20, canvas.TextHeight("A") + 8);
}

void TButtonFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const int w = CurrentWidth(), h = CurrentHeight();
    DrawControlFrame(canvas, x, y, x + w, y + h, true);
    MeasureWith(canvas);
    const ClearBrush clear(canvas);
    const unsigned oldAlign = SetTextAlign(canvas.Handle(), TA_CENTER | TA_TOP);
    canvas.TextRect(Rect(x, y, x + w, y + h), x + w / 2, y + (h - canvas.TextHeight("A")) / 2,
                    Value);
    SetTextAlign(canvas.Handle(), oldAlign);
}

void TButtonFormControlObj::ButtonClick(TObject*) {
    // The click handler may load another page, which frees this button and its form.
    if (!RaiseObjectClick(OnClickText)) return;
    if (ButtonKind == 0)
        Form->SubmitForm(Name.empty() ? std::string() : Name + "=" + Value);
    else if (ButtonKind == 1)
        Form->ResetControls();
}

// ---- Check boxes -------------------------------------------------------------

TCheckBoxFormControlObj::TCheckBoxFormControlObj(TSectionList* document, int pos,
                                                 const TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {
    if (Value.empty()) Value = "on";
    TAttribute* a = nullptr;
    IsChecked = attributes && attributes->Find(AttrChecked, a);
    if (attributes && attributes->Find(AttrOnClick, a)) OnClickText = a->Text;
    OnBaseline = true;
    HasControl = true;
    ControlWidth = 13;
    ControlHeight = 13;
}

void TCheckBoxFormControlObj::CreateControl() {
    auto* box = new TCheckBox(nullptr);
    box->SetChecked(IsChecked);
    box->OnClick = [this](TObject* sender) { CheckBoxClick(sender); };
    TakeControl(box);
}

bool TCheckBoxFormControlObj::Checked() const {
    // Only a made box can be ticked by the user.
    if (auto* box = static_cast<TCheckBox*>(Control.Made())) return box->Checked();
    return IsChecked;
}

void TCheckBoxFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const int w = CurrentWidth(), h = CurrentHeight();
    DrawControlFrame(canvas, x, y, x + w, y + h, false);
    if (!Checked()) return;
    const int m = y + h / 2;
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    canvas.MoveTo(x + 3, m);
    canvas.LineTo(x + 5, m + 2);
    canvas.LineTo(x + 9, m - 2);
}

void TCheckBoxFormControlObj::Reset() {
    if (auto* box = static_cast<TCheckBox*>(Control.Made())) box->SetChecked(IsChecked);
}

bool TCheckBoxFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    if (Checked()) s = Name + "=" + Value;
    return true;
}

void TCheckBoxFormControlObj::CheckBoxClick(TObject*) {
    RaiseObjectClick(OnClickText);
}

// ---- Radio buttons -----------------------------------------------------------

TRadioButtonFormControlObj::TRadioButtonFormControlObj(TSectionList* document, int pos,
                                                       const TAttributeList* attributes,
                                                       TCell* cell)
    : TFormControlObj(document, pos, attributes), Cell(cell) {
    TAttribute* a = nullptr;
    IsChecked = attributes && attributes->Find(AttrChecked, a);
    if (attributes && attributes->Find(AttrOnClick, a)) OnClickText = a->Text;
    checked_ = IsChecked;
    OnBaseline = true;
    HasControl = true;
    ControlWidth = 13;
    ControlHeight = 14;
}

void TRadioButtonFormControlObj::CreateControl() {
    auto* panel = new TPanel(nullptr);
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    panel->SetParentColor(false);
    // The panel owns the button: it frees the children still inside it.
    auto* radio = new TRadioButton(nullptr);
    radio->SetParent(panel);
    radio->SetBounds(0, 0, 13, 14);
    radio->SetChecked(checked_);
    radio->OnClick = [this](TObject* sender) { RadioClick(sender); };
    RadioButton = radio;
    TakeControl(panel);
}

TWinControl* TRadioButtonFormControlObj::GetControl() {
    return RadioButton;
}

bool TRadioButtonFormControlObj::Checked() const {
    if (RadioButton) return static_cast<TRadioButton*>(RadioButton)->Checked();
    return checked_;
}

void TRadioButtonFormControlObj::SetChecked(bool value) {
    if (RadioButton)
        static_cast<TRadioButton*>(RadioButton)->SetChecked(value);
    else
        checked_ = value;
}

void TRadioButtonFormControlObj::PlaceAt(int x, int y) {
    // The panel around the button takes the colour it stands on.
    Control->SetColor(Cell && Cell->HasBackground ? Cell->BackgroundColor : Document->Background);
    TFormControlObj::PlaceAt(x, y);
    RadioButton->Show();
    RadioButton->Invalidate();
}

void TRadioButtonFormControlObj::Draw(TCanvas& canvas, int x, int y) {
    const bool mono = IsMonochrome(canvas.Handle());
    TPen& pen = canvas.Pen();
    TBrush& brush = canvas.Brush();
    const TColor penColor = pen.Color();
    const int penWidth = pen.Width();
    const TPenStyle penStyle = pen.Style();
    const TColor brushColor = brush.Color();
    const TBrushStyle brushStyle = brush.Style();
    // The white disc with its outline inside the 14 pixels, silver all round
    // first; on a one-bit device one black line.
    brush.SetStyle(bsSolid);
    brush.SetColor(clWhite);
    pen.SetStyle(psInsideFrame);
    pen.SetWidth(mono ? 1 : 2);
    pen.SetColor(mono ? clBlack : clSilver);
    canvas.Ellipse(x, y, x + 14, y + 14);
    if (!mono) ShadeUpperLeftOfRing(canvas, x, y, 14, pen.Width(), clBtnShadow);
    if (Checked()) {
        pen.SetStyle(psSolid);
        pen.SetWidth(1);
        pen.SetColor(clBlack);
        brush.SetColor(clBlack);
        canvas.Ellipse(x + 5, y + 5, x + 9, y + 9);
    }
    pen.SetColor(penColor);
    pen.SetWidth(penWidth);
    pen.SetStyle(penStyle);
    brush.SetColor(brushColor);
    brush.SetStyle(brushStyle);
}

void TRadioButtonFormControlObj::Reset() {
    SetChecked(IsChecked);
}

bool TRadioButtonFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    if (Checked()) s = Name + "=" + Value;
    return true;
}

void TRadioButtonFormControlObj::RadioClick(TObject*) {
    Form->UncheckGroup(this);
    RaiseObjectClick(OnClickText);
}

// ---- Hidden fields and image buttons ----------------------------------------

bool THiddenFormControlObj::SubmissionItem(int index, std::string& s) {
    if (index != 0) return false;
    s = Name + "=" + Value;
    return true;
}

TImageFormControlObj::TImageFormControlObj(TSectionList* document, int pos,
                                           const TAttributeList* attributes)
    : TFormControlObj(document, pos, attributes) {}

bool TImageFormControlObj::SubmissionItem(int index, std::string& s) {
    if (ClickX < 0 || index > 1) return false;
    const std::string prefix = Name.empty() ? std::string() : Name + ".";
    if (index == 0) {
        s = prefix + "x=" + std::to_string(ClickX);
    } else {
        s = prefix + "y=" + std::to_string(ClickY);
        // The point goes once.
        ClickX = -1;
    }
    return true;
}

void TImageFormControlObj::ImageClicked() {
    ClickX = HitX;
    ClickY = HitY;
    Form->SubmitForm();
}
