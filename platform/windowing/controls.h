#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/region.h"
#include "platform/runtime/color.h"
#include "platform/runtime/component.h"
#include "platform/windowing/input.h"
#include "platform/windowing/messages.h"

// Window controls. Each control owns one window of the toolkit and turns its
// events into the class library's events: mouse, keys, wheel, focus, paint and
// size. Every such entry runs inside a handler guard: an exception goes to
// Application->HandleException, and a control freed (Free) inside its own
// handler is released after the handler has returned.
//
// Geometry is the control's own: SetBounds takes effect at once and aligned
// children are placed at once, on screen or not. Resize (OnResize, the size
// message) needs a window, which a control gets with its first parent (or when
// a control without a parent is shown): from then on it runs before SetBounds
// returns, and once when the window is made. Sizes set while a control is
// being built therefore call no overridden Resize.

class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Cursor identifiers: the standard shapes are negative, 0 the control's
// default; positive ids are the custom cursors registered with Screen.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// WheelDelta is 120 per notch, positive away from the user; MousePos in screen coordinates.
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;

namespace platform_detail {
struct ControlWindow;
}

class TControl : public TComponent {
  public:
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);
    TComponent* ParentComponent() const override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    // Negative sizes become 0.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Rect(left_, top_, left_ + width_, top_ + height_); }
    // The area for children and drawing, in the control's coordinates: all of
    // it, less the frame of a control that has one.
    virtual TRect ClientRect() const { return Rect(0, 0, width_, height_); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);

    // A control shows when it and every parent are visible. A control without
    // a parent is a top-level window once it is shown explicitly (SetVisible(true)
    // or Show after construction).
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    // With ParentColor on (the default) the control has its parent's colour;
    // SetColor turns it off.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool value);
    // The same with the font: ParentFont keeps a copy of the parent's font;
    // a change of Font itself turns it off.
    TFont& Font() { return *font_; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value);

    // The shape over the control; crDefault is the arrow.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value);

    // The hint becomes Application's Hint while the mouse is over the control
    // (a control without one shows its parent's); of "short|long", the long part.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value) { hint_ = value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }

    // Invalidate marks all of the control for painting, and its children
    // with it (a parent that repaints needs no PaintWindow of its own to bring
    // its children along); Update paints what is marked now; Repaint does both.
    virtual void Invalidate();
    void Update();
    virtual void Repaint();

    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    // The control gets every mouse event, wherever the mouse is, until released.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    // Private and other messages sent or posted to the control end here. The
    // default answers Result 0; a control with messages of its own overrides it
    // and passes the others on.
    virtual void WndProc(TMessage& Message);

    void Destroying() override;

    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;

    // The window behind the control (inside the layer only).
    platform_detail::ControlWindow* Window() const { return window_.get(); }

  protected:
    // kind: which toolkit window the control owns (platform_detail::WindowKind).
    TControl(TComponent* AOwner, int kind);

    // The class library's dynamic methods; each raises its event.
    virtual void Resize();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    // A second press in quick succession. As the class library delivers it:
    // DblClick (left button), then MouseDown with ssDouble in Shift; the
    // first press had come as a plain MouseDown.
    virtual void MouseDoubleClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Answers whether the wheel was handled; unhandled turns go to the parent.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

  private:
    friend struct platform_detail::ControlWindow;
    friend class TWinControl;
    void ParentFontChanged();
    void ApplyVisibility();
    void SizeChanged();
    void FontChanged();

    std::unique_ptr<platform_detail::ControlWindow> window_;
    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool shownAlone_ = false;
    bool windowMade_ = false;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool copyingFont_ = false;
    TCursor cursor_ = crDefault;
    std::string hint_;
    bool showHint_ = false;
    bool pressed_ = false;
};

// A control with children, the keyboard focus and a window handle for messages.
class TWinControl : public TControl {
  public:
    explicit TWinControl(TComponent* AOwner);
    // Frees the child controls still inside it, last first.
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }

    // The handle names the control for PostMessage and SendMessage; it exists
    // from construction and is never reused.
    HWND Handle() const { return handle_; }
    bool HandleAllocated() const { return true; }

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int value) { tabOrder_ = value; }
    // Tab goes from previous (and the controls inside it) to this control
    // next; nothing when the two are in different windows.
    void FollowInTabOrder(TWinControl& previous);

    bool Focused() const;
    // Visible and enabled, with every parent.
    virtual bool CanFocus() const;
    virtual void SetFocus();

    // Paints the control with its children into dc at (X, Y), whether it is on
    // screen or not: how a window is drawn into a bitmap.
    void PaintTo(HDC dc, int X, int Y);

    // After the area or the children moved (inside the layer only): children
    // that came into the area show, children that left it hide.
    void ChildrenInOrOutOfArea();

    // Places the aligned children again (after changes made while DisableAlign).
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

  protected:
    TWinControl(TComponent* AOwner, int kind);

    // The class library's alignment: within Rect (the client area), controls
    // aligned alTop are stacked from the top in the order of their Top (then
    // of insertion), alBottom from the bottom, alLeft and alRight at the sides
    // of what is left, and alClient fill the rest. Invisible children take no room.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void DoEnter();
    virtual void DoExit();
    // Key is the virtual key code; a handler may change it (0: swallowed).
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    // Key is the character in the ANSI code page.
    virtual void KeyPress(char& Key);
    // Paints the control's own area; the default fills it with Color. dc is
    // valid only during the call.
    virtual void PaintWindow(HDC dc);

  private:
    friend class TControl;
    friend struct platform_detail::ControlWindow;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void RequestAlign();

    // Leaving from either end costs nothing.
    std::deque<TControl*> controls_;
    HWND handle_ = nullptr;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    // Children with an alignment other than alNone: a page of thousands of
    // form controls, none of them aligned, realigns without looking at them.
    int alignedChildren_ = 0;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// A window's border; a control's takes only the first two.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// A panel: a control that paints itself with its canvas. Paint fills the
// client area with Color, draws the bevels and the border and raises OnPaint;
// a panel that paints all of itself overrides Paint. Outside painting, the
// canvas measures (text widths, metrics) but draws nowhere.
class TCustomPanel : public TWinControl {
  public:
    explicit TCustomPanel(TComponent* AOwner);
    ~TCustomPanel() override;

    TCanvas& Canvas() { return *canvas_; }

    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    // Stored only: there is one look of frames here.
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool value) { ctl3D_ = value; }
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool value) { parentCtl3D_ = value; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);

    // The client area lies inside the border, the bevels and BorderWidth.
    TRect ClientRect() const override;

    // Raised by the default Paint with the canvas ready to draw.
    TNotifyEvent OnPaint;

  protected:
    virtual void Paint();
    void PaintWindow(HDC dc) override;

  private:
    void Frame3D(TRect& rect, TColor topLeft, TColor bottomRight, int width);
    std::unique_ptr<TCanvas> canvas_;
    HDC measureDC_ = nullptr;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
    int borderWidth_ = 0;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    std::string caption_;
};

class TPanel : public TCustomPanel {
  public:
    using TCustomPanel::TCustomPanel;
};

// Moves the window's contents (and its children) by dx, dy, within rect when
// given; the uncovered strip is marked for painting. clip is not used.
bool ScrollWindow(HWND window, int dx, int dy, const TRect* rect = nullptr,
                  const TRect* clip = nullptr);

// Marks rect of the window (all of it for nullptr) for painting. erase is not
// used: every paint here draws all of its area.
bool InvalidateRect(HWND window, const TRect* rect, bool erase);

// The control a handle names, nullptr when it has gone.
TWinControl* FindControl(HWND window);

// Mouse capture by handle, as the window system offers it.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();
