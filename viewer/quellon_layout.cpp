// Layout at the control's width, the scroll bars, scrolling by program,
// bars, keys and wheel, and the reading position.
#include <algorithm>
#include <cstdlib>

#include "engine/blocks/section_base.h"
#include "images/display_setup.h"
#include "viewer/quellon.h"

namespace {
// Wider lines than this scroll no further: the horizontal range and the
// painting clip stop here.
constexpr int MaxDocWidth = 2000;
}  // namespace

// ---- Layout --------------------------------------------------------------------

void TQuellon::DoLayout() {
    // No paint while the blocks are half laid out.
    DocWidth = 0;
    int cursor = 0;
    PaintSuppressed = true;
    struct Unsuppress {
        bool& flag;
        ~Unsuppress() { flag = false; }
    } unsuppress{PaintSuppressed};
    ++LayoutCount;
    // The border's allowance: one pixel without a border, three with one.
    const int allowance = borderStyle_ == htNone ? 1 : 3;
    // The width of a vertical bar is kept free whenever one may show, so
    // that its coming and going never changes the layout width.
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    int width = Width() - allowance - 2 * marginWidth_ - (vertical ? BarWidth : 0);
    // A control narrower than its margins still lays out, one word a line.
    width = std::max(width, 1);
    const int h = Document->Layout(&DrawPanel->Canvas(), marginHeight_, width, DocWidth, cursor);
    DocHeight = vertical ? h + 2 * marginHeight_ : h + marginHeight_;
    UpdateScrollBars();
    // The text beam cursor is registered with the display setup; it replaces the plain one.
    if (Cursor() == crIBeam) SetCursor(crTextIBeam);
}

void TQuellon::Relayout() {
    if (processing_) return;
    SetProcessing(true);
    try {
        const int p = GetPosition();
        DoLayout();
        SetPosition(p);
    } catch (...) {
        SetProcessing(false);
        throw;
    }
    SetProcessing(false);
}

void TQuellon::UpdateScrollBars() {
    const int W = Width();
    const int H = Height();
    const int S = BarWidth;
    // A document wider than the widest allowed is cut to it.
    DocWidth = std::min(DocWidth, MaxDocWidth);
    const int M = 2 * marginWidth_ + DocWidth;
    // The draw panel sits inside the border, when there is one.
    int b = 0;
    if (borderStyle_ == htNone) {
        DrawPanel->SetLeft(0);
        DrawPanel->SetTop(0);
        EdgePanel->SetVisible(false);
    } else {
        b = 1;
        DrawPanel->SetLeft(1);
        DrawPanel->SetTop(1);
        EdgePanel->SetVisible(false);
        EdgePanel->SetVisible(true);
    }
    // Which bars show: a horizontal bar takes height, which may in turn call for the vertical one.
    const bool verticalAllowed = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    const bool horizontalAllowed = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    bool V = false;
    bool Hb = false;
    if (verticalAllowed) {
        V = DocHeight >= H - 2 || (horizontalAllowed && DocHeight >= H - 2 - S && M > W - S);
        Hb = horizontalAllowed && (M > W || (V && M > W - S));
    } else {
        Hb = horizontalAllowed && M > W;
    }
    // The draw panel fills what the bars leave.
    const int PW = V ? W - S : W;
    DrawPanel->SetBounds(DrawPanel->Left(), DrawPanel->Top(), PW - 2 * b,
                         Hb ? H - 2 * b - S : H - 2 * b);
    HorzBar->SetVisible(Hb);
    HorzBar->SetLargeChange(std::max(1, PW - 20));
    HorzBar->SetBounds(b, H - S - b, PW - b, S);
    // A panel lower than a line still pages forward by at least a pixel.
    VertBar->SetBounds(W - S - b, b, S, H - 2 * b);
    VertBar->SetLargeChange(std::max(1, DrawPanel->Height() - VertBar->SmallChange()));
    VertBar->SetVisible(V);
    // The page of the horizontal bar is the panel's width.
    HorzBar->SetParams(HorzBar->Position(), 0, std::max(0, std::max(M, PW - 2 * b)));
    HorzBar->SetPageSize(PW);
    VertBar->SetParams32(VertBar->Position32, DrawPanel->Height() + 1, 0, DocHeight);
}

void TQuellon::Resize() {
    TWinControl::Resize();
    // A new width lays the document out again; otherwise only the bars follow the size.
    if (Width() != LastLayoutWidth && !processing_) {
        DrawPanel->EraseOnce = true;
        Relayout();
        LastLayoutWidth = Width();
    } else {
        UpdateScrollBars();
    }
    // A document now shorter than the panel goes back to its top.
    if (DrawPanel->Height() > DocHeight)
        SetPosition(0);
    else
        ScrollTo(VertBar->Position32);
    // The horizontal position stays inside the new range.
    HorzBar->SetPosition(std::min(HorzBar->Position(), HorzBar->Max() - DrawPanel->Width()));
}

// ---- Vertical scrolling ----------------------------------------------------------

int TQuellon::MaxScroll() const {
    return DocHeight - DrawPanel->Height();
}

void TQuellon::ScrollTo(int y) {
    y = std::max(0, std::min(y, MaxScroll()));
    VertBar->SetPosition32(y);
    Document->SetYOffset(y);
    Invalidate();
}

void TQuellon::SetScrollPos(int y) {
    y = std::min(std::max(y, 0), MaxScroll());
    if (y != VertBar->Position32) ScrollTo(y);
}

void T32ScrollBar::SetParams32(int position, int page, int min, int max) {
    if (position == Position32 && page == Page32 && min == Min32 && max == Max32) return;
    Position32 = position;
    Page32 = page;
    Min32 = min;
    Max32 = max;
    ++WindowUpdates;
    SetParams(position, min, max);
    SetPageSize(page);
    SetPosition(position);
}

void T32ScrollBar::Scroll(TScrollCode code, int& scrollPos) {
    if (Viewer != nullptr)
        Viewer->VerticalBarScroll(code, scrollPos);
    else
        TScrollBar::Scroll(code, scrollPos);
}

void TQuellon::VerticalBarScroll(TScrollCode code, int& scrollPos) {
    if (CanFocus()) SetFocus();
    const int oldY = VertBar->Position32;
    int newY = oldY;
    switch (code) {
        case scTrack:
            newY = scrollPos;
            break;
        case scLineUp:
            newY -= VertBar->SmallChange();
            break;
        case scLineDown:
            newY += VertBar->SmallChange();
            break;
        case scPageUp:
            newY -= VertBar->LargeChange();
            break;
        case scPageDown:
            newY += VertBar->LargeChange();
            break;
        case scTop:
            newY = 0;
            break;
        case scBottom:
            newY = MaxScroll();
            break;
        default:
            break;
    }
    newY = std::min(std::max(newY, 0), MaxScroll());
    newY = std::max(newY, 0);
    VertBar->SetPosition32(newY);
    scrollPos = newY;
    Document->SetYOffset(newY);
    // The content moves; only the uncovered strip is painted.
    ScrollWindow(DrawPanel->Handle(), 0, oldY - newY);
    DrawPanel->Update();
}

// ---- Horizontal scrolling --------------------------------------------------------

void TQuellon::HScrollChange(TObject*, TScrollCode, int& scrollPos) {
    if (CanFocus()) SetFocus();
    scrollPos = std::min(scrollPos, HorzBar->Max() - DrawPanel->Width());
    DrawPanel->Invalidate();
}

// ---- Keys and wheel --------------------------------------------------------------

void TQuellon::KeyDown(uint16_t& key, TShiftState shift) {
    // The host's handler may change the key.
    TWinControl::KeyDown(key, shift);
    // A key ends panning and does nothing else.
    if (PanMode) {
        PanMode = false;
        DrawPanel->SetCursor(Cursor());
        return;
    }
    // The paging and line keys scroll vertically; one line scrolls the window, more repaints it.
    const int oldY = VertBar->Position32;
    bool vertical = true;
    int t = oldY;
    switch (key) {
        case VK_PRIOR:
            t = oldY - VertBar->LargeChange();
            break;
        case VK_NEXT:
            t = oldY + VertBar->LargeChange();
            break;
        case VK_END:
            t = DocHeight;
            break;
        case VK_HOME:
            t = 0;
            break;
        case VK_UP:
            t = oldY - VertBar->SmallChange();
            break;
        case VK_DOWN:
            t = oldY + VertBar->SmallChange();
            break;
        default:
            vertical = false;
    }
    if (vertical) {
        const int newY = std::max(0, std::min(std::max(t, 0), MaxScroll()));
        VertBar->SetPosition32(newY);
        Document->SetYOffset(newY);
        if (std::abs(oldY - newY) == VertBar->SmallChange()) {
            ScrollWindow(DrawPanel->Handle(), 0, oldY - newY);
            DrawPanel->Update();
        } else {
            DrawPanel->Invalidate();
        }
        return;
    }
    // The arrow keys left and right scroll horizontally.
    if (key == VK_LEFT || key == VK_RIGHT) {
        const int step = key == VK_LEFT ? -HorzBar->SmallChange() : HorzBar->SmallChange();
        const int p = HorzBar->Position() + step;
        HorzBar->SetPosition(std::min(std::max(p, 0), HorzBar->Max() - DrawPanel->Width()));
        DrawPanel->Invalidate();
    }
}

void TQuellon::MouseWheel(TObject*, TShiftState, int wheelDelta, TPoint, bool& handled) {
    SetScrollPos(GetScrollPos() - wheelDelta / 2);
    handled = true;
}

// ---- Reading position ------------------------------------------------------------

int TQuellon::GetPosition() const {
    const int y = VertBar->Position32;
    int top = 0;
    int index = 0;
    if (Document->SectionAtY(y, top, index) == nullptr) return 0;
    return static_cast<int>((static_cast<unsigned>(index) << 16) |
                            (static_cast<unsigned>(y - top) & 0xFFFFu));
}

void TQuellon::SetPosition(int position) {
    // The packed value is 32 unsigned bits: a block index above 32767 makes
    // it negative as an int, and still names its block.
    const uint32_t packed = static_cast<uint32_t>(position);
    const uint32_t index = packed >> 16;
    if (index < static_cast<uint32_t>(Document->Count()))
        ScrollTo(Document->SectionTop(static_cast<int>(index)) +
                 static_cast<int>(packed & 0xFFFFu));
}

bool TQuellon::ScrollToAnchor(const std::string& name) {
    std::string n = name;
    if (!n.empty() && n[0] == '#') n.erase(0, 1);
    if (n.empty()) return false;
    int index = 0;
    // The list is sorted and searched ignoring case.
    if (!AnchorList.Find(n, index)) return false;
    auto* section = static_cast<TSectionBase*>(AnchorList.Objects(index));
    ScrollTo(section != nullptr ? section->YPosition : 0);
    HorzBar->SetPosition(0);
    AddVisited(LoadedFile + "#" + n);
    return true;
}

void TQuellon::PaintWindow(HDC) {
    // The viewer paints nothing of its own: the panel and the bars are
    // children, and Invalidate reaches them.
}
