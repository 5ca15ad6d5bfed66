#include "platform/windowing/controls.h"
#include "platform/windowing/controls_p.h"

// The window functions that act on a handle: invalidating and scrolling
// its area, the mouse capture and the cursor position.

using namespace platform_detail;

// ---- Handles, capture, scrolling ----------------------------------------------

bool InvalidateRect(HWND window, const TRect* rect, bool) {
    TWinControl* c = FindControl(window);
    if (c == nullptr) return false;
    if (rect == nullptr) {
        c->Invalidate();
        return true;
    }
    c->Window()->widget->update(QRect(rect->Left, rect->Top, rect->Width(), rect->Height()));
    return true;
}

bool ScrollWindow(HWND window, int dx, int dy, const TRect* rect, const TRect*) {
    TWinControl* c = FindControl(window);
    if (c == nullptr) return false;
    QWidget* w = c->Window()->widget;
    if (rect != nullptr)
        w->scroll(dx, dy, QRect(rect->Left, rect->Top, rect->Width(), rect->Height()));
    else
        w->scroll(dx, dy);
    // The children moved with the contents, into the area or out of it.
    c->ChildrenInOrOutOfArea();
    return true;
}

// The capture is no grab of the pointer: the toolkit already gives the moves
// and the release of a press to the control pressed, within the program's
// own window, and the layer passes them on to the capturing control (see
// RouteToCapture). A grab would take the mouse from every other window on
// the display, including the program's other windows lying above.
HWND SetCapture(HWND window) {
    HWND previous = GetCapture();
    CapturedControl = FindControl(window);
    CaptureRoutesPress = CapturedControl != nullptr && ButtonsDown != Qt::NoButton;
    return previous;
}

bool ReleaseCapture() {
    CapturedControl = nullptr;
    CaptureRoutesPress = false;
    return true;
}

HWND GetCapture() {
    return CapturedControl != nullptr ? CapturedControl->Handle() : nullptr;
}

namespace {
std::function<TPoint()>& CursorPosSource() {
    static std::function<TPoint()> source;
    return source;
}
}  // namespace

bool GetCursorPos(TPoint& point) {
    if (CursorPosSource()) {
        point = CursorPosSource()();
        return true;
    }
    const QPoint p = QCursor::pos();
    point = Point(p.x(), p.y());
    return true;
}

void SetCursorPosSource(std::function<TPoint()> source) {
    CursorPosSource() = std::move(source);
}
