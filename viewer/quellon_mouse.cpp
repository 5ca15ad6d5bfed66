// The viewer's mouse on its paint panel: cursors and the link-covered report,
// image and right-click events, link clicks, drag and word selection, the
// auto-scroll and pan loop, and the wheel.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/document/url_target.h"
#include "engine/objects/form_controls.h"
#include "engine/objects/image_obj.h"
#include "images/display_setup.h"
#include "platform/windowing/application.h"
#include "platform/windowing/messages.h"
#include "platform/windowing/timer.h"
#include "viewer/quellon.h"

namespace {

// At most one scroll step per this many milliseconds.
constexpr uint32_t ScrollStepInterval = 100;
// How far the mouse must be from the pan anchor before pan mode scrolls.
constexpr int PanDeadZone = 20;

bool IsWordChar(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192;
}

}  // namespace

// ---- Queries at a panel point ----------------------------------------------------

bool TQuellon::GetURLAtPoint(int x, int y, std::unique_ptr<TUrlTarget>& urlTarget,
                             TFormControlObj*& formControl) {
    urlTarget.reset();
    formControl = nullptr;
    return Document->FindLinkAt(&DrawPanel->Canvas(), x, y + Document->YOffset - MarginHeight(),
                                urlTarget, formControl);
}

bool TQuellon::WordUnderMouse(int x, int y, std::string& word, int& after, int& before) {
    word.clear();
    int xr = 0, yr = 0, caretHeight = 0;
    TCell* cell = nullptr;
    bool inText = false;
    const int c =
        Document->FindCursorAt(&DrawPanel->Canvas(), x, y + Document->YOffset - MarginHeight(), xr,
                               yr, caretHeight, cell, inText);
    if (c >= 0) CaretIndex = c;
    // Beside text (a margin, below the last line) there is no word, whatever
    // the caret held before.
    if (c < 0 || !inText) return false;
    after = CaretIndex;
    before = CaretIndex - 1;

    TObject* caretObj = nullptr;
    char caretCh = ' ';
    if (!Document->CharAtCursor(CaretIndex, caretCh, caretObj)) caretCh = ' ';
    // A word never runs into another object than the one at the caret.
    auto charAt = [&](int index) {
        char ch = ' ';
        TObject* obj = nullptr;
        if (index < 0 || !Document->CharAtCursor(index, ch, obj) || obj != caretObj) return ' ';
        return ch;
    };
    if (!IsWordChar(caretCh)) return false;
    word = std::string(1, caretCh);
    ++after;
    for (char ch = charAt(after); IsWordChar(ch); ch = charAt(after)) {
        word += ch;
        ++after;
    }
    for (char ch = charAt(before); before >= 0 && IsWordChar(ch); ch = charAt(before)) {
        word.insert(word.begin(), ch);
        --before;
    }
    return true;
}

void TQuellon::ExtendSelection(int x, int y) {
    if (!DragSelecting || SelAnchor < 0) return;
    y = std::clamp(y, 0, Height());
    int xr = 0, yr = 0, caretHeight = 0;
    TCell* cell = nullptr;
    bool inText = false;
    const int c =
        Document->FindCursorAt(&DrawPanel->Canvas(), x, y + Document->YOffset - MarginHeight(), xr,
                               yr, caretHeight, cell, inText);
    if (c >= 0 && !NoSelect()) {
        const int begin = std::min(SelAnchor, c);
        const int end = std::max(SelAnchor, c);
        // An unchanged selection needs no repaint of the whole panel.
        if (begin != Document->SelBegin || end != Document->SelEnd) {
            Document->SelBegin = begin;
            Document->SelEnd = end;
            DrawPanel->Invalidate();
        }
    }
    SetCaretPos(c);
}

// ---- Mouse events ----------------------------------------------------------------

void TQuellon::PanelMouseDown(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    const std::weak_ptr<char> alive = alive_;
    RaiseEvent(OnMouseDown, this, button, shift, x, y);
    if (Gone(alive, this)) return;
    // The second press of a double click: the double-click handler decides,
    // knowing whether the first click followed a link.
    if (shift.Contains(ssDouble)) return;
    if (CanFocus()) SetFocus();
    LinkFollowed = false;

    if (PanMode) {
        PanMode = false;
        DrawPanel->SetCursor(Cursor());
        AutoScrolling = false;
        return;
    }
    if (button == mbMiddle) {
        PanMode = true;
        PanAnchorY = y;
        DrawPanel->SetCursor(crPanUpDown);
        return;
    }
    if (button != mbLeft) return;
    LeftPressed = true;
    DragSelecting = true;
    int xr = 0, yr = 0, caretHeight = 0;
    TCell* cell = nullptr;
    bool inText = false;
    SelAnchor =
        Document->FindCursorAt(&DrawPanel->Canvas(), x, y + Document->YOffset - MarginHeight(), xr,
                               yr, caretHeight, cell, inText);
    if (SelAnchor >= 0) {
        if (Document->SelBegin != Document->SelEnd) DrawPanel->Invalidate();
        Document->SelBegin = Document->SelEnd = SelAnchor;
        CaretIndex = SelAnchor;
    }
}

void TQuellon::PanelMouseMove(TObject*, TShiftState shift, int x, int y) {
    const std::weak_ptr<char> alive = alive_;
    RaiseEvent(OnMouseMove, this, shift, x, y);
    if (Gone(alive, this)) return;

    if (PanMode) {
        if (!AutoScrolling && std::abs(y - PanAnchorY) > PanDeadZone) {
            AutoScrolling = true;
            PostMessage(Handle(), WM_SCROLLSTEP, 0, 0);
        }
        return;
    }

    std::string url, target;
    TCursor cursor = crArrow;
    std::unique_ptr<TUrlTarget> urlTarget;
    TFormControlObj* formControl = nullptr;
    if (GetURLAtPoint(x, y, urlTarget, formControl)) {
        cursor = crLinkHand;
        if (formControl == nullptr && urlTarget) {
            url = urlTarget->Url;
            target = urlTarget->Target;
        }
    }
    urlTarget.reset();

    const int docY = y + Document->YOffset - MarginHeight();
    TObject* obj = nullptr;
    int ix = 0, iy = 0;
    if ((OnImageClick || OnImageOver) && Document->FindObjectAt(x, docY, obj, ix, iy)) {
        if (cursor != crLinkHand) cursor = crArrow;
        if (OnImageOver) {
            RaiseEvent(OnImageOver, this, obj, shift, ix, iy);
            if (Gone(alive, this)) return;
        }
    } else {
        int xr = 0, yr = 0, caretHeight = 0;
        TCell* cell = nullptr;
        bool inText = false;
        const int c = Document->FindCursorAt(&DrawPanel->Canvas(), x, docY, xr, yr, caretHeight,
                                             cell, inText);
        if (c >= 0 && inText && cursor != crLinkHand) cursor = Cursor();
    }

    DrawPanel->SetCursor(cursor);
    DrawPanel->SetMouseCapture(cursor == crLinkHand || shift.Contains(ssLeft));

    if (url != CurrentLinkURL) {
        CurrentLinkURL = url;
        CurrentLinkTarget = target;
        if (OnHotSpotCovered) {
            RaiseEvent(OnHotSpotCovered, this, url);
            if (Gone(alive, this)) return;
        }
    }

    if (shift.Contains(ssLeft) && !AutoScrolling && (y <= 0 || y >= Height())) {
        AutoScrolling = true;
        PostMessage(Handle(), WM_SCROLLSTEP, 0, 0);
    }
    if (shift.Contains(ssLeft) && !NoSelect()) ExtendSelection(x, y);
}

void TQuellon::PanelMouseUp(TObject*, TMouseButton button, TShiftState shift, int x, int y) {
    if (PanMode) {
        // A motionless middle click switches pan mode on and leaves it on.
        if (!(button == mbMiddle && y == PanAnchorY)) {
            PanMode = false;
            DrawPanel->SetCursor(Cursor());
        }
        return;
    }
    const std::weak_ptr<char> alive = alive_;
    RaiseEvent(OnMouseUp, this, button, shift, x, y);
    if (Gone(alive, this)) return;

    if (OnImageClick || OnRightClick) {
        TObject* obj = nullptr;
        int ix = 0, iy = 0;
        const bool found =
            Document->FindObjectAt(x, y + Document->YOffset - MarginHeight(), obj, ix, iy);
        if (OnImageClick && found) {
            RaiseEvent(OnImageClick, this, obj, button, shift, ix, iy);
            if (Gone(alive, this)) return;
        }
        if (button == mbRight && OnRightClick) {
            // Freed when the handler returns or raises.
            auto parameters = std::make_unique<TRightClickParameters>();
            if (found) {
                parameters->ClickedImage = dynamic_cast<TImageObj*>(obj);
                parameters->ClickedImageX = ix;
                parameters->ClickedImageY = iy;
            }
            std::unique_ptr<TUrlTarget> urlTarget;
            TFormControlObj* formControl = nullptr;
            if (GetURLAtPoint(x, y, urlTarget, formControl) && urlTarget) {
                parameters->LinkURL = urlTarget->Url;
                parameters->LinkTarget = urlTarget->Target;
            }
            std::string word;
            int after = 0, before = 0;
            if (WordUnderMouse(x, y, word, after, before)) parameters->ClickedWord = word;
            RaiseEvent(OnRightClick, this, parameters.get());
            if (Gone(alive, this)) return;
        }
    }

    if (button != mbLeft) {
        LeftPressed = false;
        return;
    }
    AutoScrolling = false;
    ExtendSelection(x, y);
    DragSelecting = false;
    const bool pressed = LeftPressed;
    LeftPressed = false;
    if (!pressed || Document->SelEnd > Document->SelBegin) return;
    std::unique_ptr<TUrlTarget> urlTarget;
    TFormControlObj* formControl = nullptr;
    if (!GetURLAtPoint(x, y, urlTarget, formControl)) return;
    // An image submit button submits through the document's form; links
    // are followed, and following one may free this viewer: it is the last
    // thing done here.
    if (formControl != nullptr) {
        // The hit test left the point within the image in the control; the
        // submission carries it.
        if (auto* image = dynamic_cast<TImageFormControlObj*>(formControl)) image->ImageClicked();
        return;
    }
    if (!urlTarget) return;
    CurrentLinkURL = urlTarget->Url;
    CurrentLinkTarget = urlTarget->Target;
    urlTarget.reset();
    LinkFollowed = true;
    FollowLink();
}

void TQuellon::DoubleClick(TShiftState shift, int x, int y) {
    if (Processing() || LinkFollowed) return;
    const std::weak_ptr<char> alive = alive_;
    std::string word;
    int after = 0, before = 0;
    if (!NoSelect() && WordUnderMouse(x, y, word, after, before)) {
        Document->SelBegin = before + 1;
        Document->SelEnd = after;
        CaretIndex = before + 1;
        DrawPanel->Invalidate();
    }
    shift.Exclude(ssDouble);
    RaiseEvent(OnMouseDouble, this, mbLeft, shift, x, y);
}

// ---- Auto-scroll and pan loop ----------------------------------------------------

void TQuellon::WMAutoScroll() {
    const std::weak_ptr<char> alive = alive_;
    auto mousePos = [this] {
        TPoint p{0, 0};
        GetCursorPos(p);
        return DrawPanel->ScreenToClient(p);
    };
    TPoint p = mousePos();
    uint32_t lastStep = 0;
    bool first = true;
    // Wakes the wait below so that steps come on time while the mouse rests;
    // between wake-ups the loop sleeps in the message wait. The timer is the
    // loop's, not the viewer's, so it outlives a viewer freed in the loop.
    TTimer wake(nullptr);
    wake.SetInterval(ScrollStepInterval / 4);
    wake.OnTimer = [](TObject*) {};
    wake.SetEnabled(true);

    auto running = [&] {
        return (AutoScrolling && LeftPressed && (p.Y <= 0 || p.Y > Height())) ||
               (PanMode && std::abs(p.Y - PanAnchorY) > PanDeadZone);
    };
    while (running()) {
        const uint32_t now = GetTickCount();
        if (first || now - lastStep > ScrollStepInterval) {
            first = false;
            lastStep = now;
            const int old = VertBar->Position32;
            int next = old;
            if (LeftPressed) {
                const int small = VertBar->SmallChange();
                if (p.Y < -15)
                    next = old - 8 * small;
                else if (p.Y <= 0)
                    next = old - small;
                else if (p.Y > Height() + 15)
                    next = old + 8 * small;
                else
                    next = old + small;
            } else {
                const int d = p.Y - PanAnchorY;
                if (d < -60)
                    next = old - 32;
                else if (d < -20)
                    next = old - 8;
                else if (d > 60)
                    next = old + 32;
                else if (d > 20)
                    next = old + 8;
                if (next < old) DrawPanel->SetCursor(crPanUpOnly);
                if (next > old) DrawPanel->SetCursor(crPanDownOnly);
            }
            next = std::max(0, std::min(next, DocHeight - DrawPanel->Height()));
            Document->SetYOffset(next);
            VertBar->SetPosition32(next);
            ExtendSelection(p.X, p.Y);
            DrawPanel->Invalidate();
            p = mousePos();
        }
        // Waits for input, a paint or the wake timer; releases, moves and
        // keys handled here end the loop through the flags. A viewer freed
        // or an application ending meanwhile ends it too.
        Application->HandleMessage();
        if (Gone(alive, this) || Application->Terminated()) return;
    }
    AutoScrolling = false;
    if (PanMode) DrawPanel->SetCursor(crPanUpDown);
}
