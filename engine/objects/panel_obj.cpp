#include "engine/objects/panel_obj.h"

#include <algorithm>
#include <cstdlib>

#include "engine/document/section_list.h"
#include "engine/parse/attributes.h"
#include "engine/parse/html_symbols.h"
#include "engine/support/drawing_functions.h"
#include "engine/support/pixel_limits.h"
#include "platform/graphics/canvas.h"

namespace {

constexpr int ParkedPosition = -400;
constexpr int DefaultWidth = 30;
constexpr int DefaultHeight = 20;
constexpr int MaxHSpace = 20;
constexpr int PlaceholderInset = 15;

// A component name must be an identifier; anything else is ignored.
bool IsValidName(const std::string& name) {
    if (name.empty()) return false;
    auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!letter(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

}  // namespace

TPanelObj::TPanelObj(TSectionList* document, int pos, const TAttributeList* attributes,
                     TCell* /*cell*/)
    : Document(document) {
    // A white, framed panel on the paint panel, parked out of sight until it is placed.
    Pos = pos;
    TWinControl* paintPanel = Document ? Document->PaintPanel : nullptr;
    Panel = std::make_unique<TqnPanel>(nullptr);
    if (paintPanel) Panel->SetParent(paintPanel);
    Panel->SetBounds(ParkedPosition, ParkedPosition, DefaultWidth, DefaultHeight);
    Panel->SetBevelOuter(bvNone);
    Panel->SetBorderStyle(bsSingle);
    Panel->SetColor(0xFFFFFF);
    Panel->SetParentCtl3D(false);
    Panel->SetCtl3D(false);
    Panel->SetParentFont(false);
    ObjAlign = AlignBottom;
    HSpace = 5;
    // The tag's name, source, size and placement.
    std::string source;
    for (int i = 0; attributes && i < attributes->Count(); ++i) {
        const TAttribute* a = attributes->Items(i);
        switch (a->Symbol) {
            case AttrName:
                if (IsValidName(a->Text)) Panel->SetName(a->Text);
                break;
            case AttrSrc:
                source = a->Text;
                break;
            case AttrAlt:
                Alt = a->Text;
                break;
            case AttrAlign:
                ObjAlign = ObjAlignFromText(a->Text);
                break;
            case AttrWidth:
                Panel->SetWidth(ClampPixels(a->Value));
                break;
            case AttrHeight:
                Panel->SetHeight(ClampPixels(a->Value));
                break;
            case AttrHSpace:
                HSpace = std::min(MaxHSpace, std::abs(ClampPixels(a->Value)));
                break;
            default:
                break;
        }
    }
    // The host may resize or fill the panel, or keep it from showing.
    Panel->SetCaption("");
    if (Document && Document->OnPanelCreate)
        Document->OnPanelCreate(Document->TheOwner, source, Panel.get());
    // The object takes the panel's size as the host left it.
    ObjWidth = Panel->Width();
    ObjHeight = Panel->Height();
    if (Document) Document->Panels.Add(this);
}

TPanelObj::~TPanelObj() {
    if (Document) {
        Document->Panels.Remove(this);
        if (Document->OnPanelDestroy) Document->OnPanelDestroy(Document->TheOwner, Panel.get());
    }
}

std::unique_ptr<TFloatingObj> TPanelObj::CreateClone(TSectionList* document) const {
    std::unique_ptr<TPanelObj> copy(new TPanelObj);
    copy->CopyFloatingFields(*this);
    copy->Alt = Alt;
    // The copy's panel takes the source's place, size, colour and showing
    // flag, but stays hidden: it stands for the panel on paper only, and the
    // screen keeps showing the original while the copy is printed.
    copy->Panel = std::make_unique<TqnPanel>(nullptr);
    copy->Panel->SetVisible(false);
    if (document && document->PaintPanel) copy->Panel->SetParent(document->PaintPanel);
    copy->Panel->SetBounds(Panel->Left(), Panel->Top(), Panel->Width(), Panel->Height());
    copy->Panel->ShowPanel = Panel->ShowPanel;
    copy->Panel->SetColor(Panel->Color());
    return copy;
}

void TPanelObj::DrawPlaceholder(TCanvas& canvas, int x, int y) {
    if (!Panel || !Panel->ShowPanel) return;
    const TBrushStyle brushStyle = canvas.Brush().Style();
    const TColor brushColor = canvas.Brush().Color();
    const TColor penColor = canvas.Pen().Color();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Panel->Color());
    canvas.Pen().SetColor(clBlack);
    canvas.Rectangle(x, y, x + ObjWidth, y + ObjHeight);
    WrapTextInRect(canvas, x + PlaceholderInset, y + PlaceholderInset,
                   x + ObjWidth - PlaceholderInset, y + ObjHeight - PlaceholderInset, Alt);
    canvas.Brush().SetStyle(brushStyle);
    canvas.Brush().SetColor(brushColor);
    canvas.Pen().SetColor(penColor);
}
