#pragma once

#include <functional>
#include <string>

#include "platform/runtime/set.h"
#include "platform/windowing/controls.h"

// Top-level windows. A form is a windowed control without a parent: Show puts
// it on the screen, Close asks OnCloseQuery and OnClose and then hides (or
// frees) it; closing the application's main form ends Application->Run. A
// WM_CLOSE posted to a form closes it the same way, and so does the window
// system's close button.
//
// With KeyPreview on, every character typed into a control of the form
// reaches the form's KeyPress first; a handler that sets the key to 0
// consumes it, so the focused control never sees it.

class TMainMenu;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poScreenCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
// The buttons of a window's title bar: the system menu (with the close
// button), minimise, maximise and help.
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* AOwner);
    // Raises OnDestroy first.
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    // The window's frame: bsSizeable (the default) can be resized by the
    // user, bsSingle and bsDialog cannot; a dialog's frame has no minimise or
    // maximise button whatever BorderIcons say, and bsNone has no frame.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    // The title bar's buttons; without biSystemMenu it has none at all (no
    // close button either).
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons value);
    // A window that cannot be resized keeps the size set here.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // How the window shows: as it is sized, as an icon, or over all of the screen.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState value);

    // The menu bar shown above the client area; the form does not own it.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // Shows the window (centred on the screen the first time when Position is
    // poScreenCenter) and raises OnShow when it was hidden.
    void Show();
    // OnCloseQuery, then OnClose with caHide (caFree for a form that is not the
    // main form and asks for it); caNone keeps the window open. The main form
    // ends the application's message loop.
    void Close();

    // Below the menu bar, when there is one.
    TRect ClientRect() const override;

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnDestroy;

    // The form whose closing ends the program (the first form made, unless set).
    static TForm* MainForm();
    static void SetMainForm(TForm* form);

    // Inside the layer: a typed character passed through the form's preview.
    bool PreviewKey(char& Key);
    // Inside the layer: shows the form modally and runs the message loop
    // until ended answers true, the form is hidden or the program ends. The
    // form belongs to its owner window (the form that owns it when that one
    // shows, else the active form, else the main form) and stays above it;
    // the program's other windows take no input meanwhile. Afterwards the
    // form is hidden and no longer modal.
    void RunModal(const std::function<bool()>& ended);

  protected:
    virtual void DoShow();
    virtual void DoClose(TCloseAction& Action);
    virtual bool CloseQuery();
    // Places the menu bar too.
    void AlignControls(TControl* AControl, TRect& Rect) override;

  private:
    friend class TMainMenu;
    void ApplyBorder();
    std::string caption_;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDesigned;
    bool keyPreview_ = false;
    TWindowState windowState_ = wsNormal;
    bool centred_ = false;
    bool destroyRaised_ = false;
    TMainMenu* menu_ = nullptr;
    int menuHeight_ = 0;
    struct Filter;
    Filter* filter_ = nullptr;
};
