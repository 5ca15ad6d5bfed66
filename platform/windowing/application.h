#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/set.h"

// The application object: the message loop, the last stop of exceptions that
// no handler caught, and the hint shown in a status line. Modal message boxes
// go through one hook, so tests and headless runs answer them.

using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;

class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;

    // Makes the toolkit's application object when none exists yet (tests and
    // tools; the program makes it at start). Every control calls it. The
    // first call runs the start-up procedures, once.
    static void Initialize();
    // A procedure of program start-up (the display setup of the image code):
    // run once by the first Initialize, after the screen object exists, in
    // the order added; one added after start-up runs at once.
    static void AddStartupProcedure(void (*procedure)());

    // Handles the window messages waiting now (input, paint, timers, posted
    // messages) and returns.
    void ProcessMessages();
    // Waits until a message arrives, then handles the messages waiting and
    // returns: a loop that waits for something to happen calls this instead
    // of spinning over ProcessMessages.
    void HandleMessage();
    // Runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // For use inside a catch block: hands the exception being handled to
    // OnException, or, without a handler, shows it with ShowException. EAbort
    // passes silently. Exceptions of other kinds than Exception are shown by
    // their what() text.
    void HandleException(TObject* Sender);
    // The standard error box: the message, an error icon, one OK button.
    void ShowException(const Exception& E);
    TExceptionEvent OnException;

    // The text shown as the message box caption of ShowException and MessageBox.
    std::string Title = "Lexikon";

    // The hint of the control under the mouse; OnHint is raised at every change.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    TNotifyEvent OnHint;

    // The window system's message box: flags MB_* of buttons and icon; answers ID*.
    int MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags);

  private:
    bool terminated_ = false;
    std::string hint_;
    bool showHint_ = true;
};

extern TApplication* Application;

// ---- Message boxes ------------------------------------------------------------

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// Modal results; the message box IDs have the same values.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrAll = 8;
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;

// A message box shows at most this many bytes of its text and its caption,
// followed by "..." when they are longer.
constexpr size_t MaxMessageBoxText = 500;
constexpr size_t MaxMessageBoxCaption = 120;

// What a message box asks. Text and Caption are ANSI bytes.
struct TMessageBoxRequest {
    std::string Text;
    std::string Caption;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons;
};

// The hook answers with a modal result (mrOk, mrYes ...). Without a hook the
// box is shown and answered by the user; headless (no display) it answers the
// first of its buttons in the order OK, Yes, Retry, Abort, ... and writes the
// text to standard error.
using TMessageBoxHook = std::function<int(const TMessageBoxRequest& Request)>;
void SetMessageBoxHook(TMessageBoxHook hook);

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// A plain box with the text and one OK button.
void ShowMessage(const std::string& Msg);
