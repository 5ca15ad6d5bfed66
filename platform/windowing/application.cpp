#include "platform/windowing/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "platform/graphics/screen.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/component_p.h"
#include "platform/windowing/controls_p.h"

TApplication* Application = new TApplication();

TApplication::TApplication() : TComponent(nullptr) {
    // The layers below know no application: exceptions from Qt's entries and
    // the first drawing that needs the toolkit come here once there is one.
    platform_detail::SetExceptionRouter(
        [](TComponent* sender) { Application->HandleException(sender); });
    SetGuiApplicationMaker(&TApplication::Initialize);
}

TApplication::~TApplication() = default;

namespace {

struct StartupProcedures {
    std::vector<void (*)()> procedures;
    bool done = false;
};

StartupProcedures& Startup() {
    static StartupProcedures startup;
    return startup;
}

// Runs the start-up procedures once; a procedure that calls Initialize
// itself finds start-up done.
void RunStartup() {
    StartupProcedures& startup = Startup();
    if (startup.done) return;
    startup.done = true;
    for (auto procedure : startup.procedures) procedure();
}

}  // namespace

void TApplication::AddStartupProcedure(void (*procedure)()) {
    if (procedure == nullptr) return;
    if (Startup().done) {
        procedure();
        return;
    }
    Startup().procedures.push_back(procedure);
}

void TApplication::Initialize() {
    MakeToolkitApplication();
    RunStartup();
}

void TApplication::ProcessMessages() {
    Initialize();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Controls released inside their handlers left their widgets to deleteLater;
    // with no handler on the stack they can go now.
    if (platform_detail::EntryDepth() == 0 && platform_detail::WidgetEventDepth() == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::HandleMessage() {
    Initialize();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (platform_detail::EntryDepth() == 0 && platform_detail::WidgetEventDepth() == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::Run() {
    Initialize();
    while (!terminated_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TApplication::Terminate() {
    terminated_ = true;
    // Wakes a loop that waits for events.
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
}

namespace {

void Report(TApplication& app, TObject* sender, Exception& e) {
    if (app.OnException) {
        try {
            app.OnException(sender, e);
        } catch (...) {
            // The last stop: nothing above could take it.
            std::fprintf(stderr, "exception in the exception handler\n");
        }
        return;
    }
    app.ShowException(e);
}

}  // namespace

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (EAbort&) {
    } catch (Exception& e) {
        Report(*this, Sender, e);
    } catch (std::exception& e) {
        Exception wrapped(e.what());
        Report(*this, Sender, wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        Report(*this, Sender, wrapped);
    }
}

void TApplication::ShowException(const Exception& E) {
    std::string text = E.Message;
    // As the class library shows it: a sentence ends with a full stop.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    MessageBox(text, Title, MB_OK | MB_ICONERROR);
}

void TApplication::SetHint(const std::string& value) {
    if (value == hint_) return;
    hint_ = value;
    if (OnHint) OnHint(this);
}

// ---- Message boxes ------------------------------------------------------------

bool platform_detail::Headless() {
    const QString name = QGuiApplication::platformName();
    return name == "offscreen" || name == "minimal";
}

using platform_detail::Headless;

namespace {

TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

struct ButtonInfo {
    TMsgDlgBtn button;
    int result;
    QMessageBox::StandardButton qt;
};
// In the order a headless run picks its answer.
constexpr ButtonInfo kButtons[] = {
    {mbOK, mrOk, QMessageBox::Ok},
    {mbYes, mrYes, QMessageBox::Yes},
    {mbRetry, mrRetry, QMessageBox::Retry},
    {mbAbort, mrAbort, QMessageBox::Abort},
    {mbIgnore, mrIgnore, QMessageBox::Ignore},
    {mbAll, mrAll, QMessageBox::YesToAll},
    {mbYesToAll, mrYesToAll, QMessageBox::YesToAll},
    {mbNo, mrNo, QMessageBox::No},
    {mbNoToAll, mrNoToAll, QMessageBox::NoToAll},
    {mbCancel, mrCancel, QMessageBox::Cancel},
    {mbHelp, mrNone, QMessageBox::Help},
};

// Texts from outside (a file name of an index, a server's message) can be of
// any length; laying out megabytes freezes the window, and no one reads them.
std::string ReadableLength(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text;
    return text.substr(0, limit) + "...";
}

int Ask(const TMessageBoxRequest& asked) {
    TMessageBoxRequest request = asked;
    request.Text = ReadableLength(asked.Text, MaxMessageBoxText);
    request.Caption = ReadableLength(asked.Caption, MaxMessageBoxCaption);
    if (Hook()) return Hook()(request);
    TApplication::Initialize();
    if (Headless()) {
        std::fprintf(stderr, "%s: %s\n", AnsiToUtf8(request.Caption).c_str(),
                     AnsiToUtf8(request.Text).c_str());
        for (const ButtonInfo& b : kButtons)
            if (request.Buttons.Contains(b.button)) return b.result;
        return mrOk;
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(AnsiToUtf8(request.Caption)));
    box.setText(QString::fromStdString(AnsiToUtf8(request.Text)));
    switch (request.Type) {
        case mtWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case mtError:
            box.setIcon(QMessageBox::Critical);
            break;
        case mtInformation:
            box.setIcon(QMessageBox::Information);
            break;
        case mtConfirmation:
            box.setIcon(QMessageBox::Question);
            break;
        case mtCustom:
            break;
    }
    std::vector<std::pair<QAbstractButton*, int>> answers;
    for (const ButtonInfo& b : kButtons)
        if (request.Buttons.Contains(b.button)) answers.emplace_back(box.addButton(b.qt), b.result);
    if (answers.empty()) answers.emplace_back(box.addButton(QMessageBox::Ok), mrOk);
    box.exec();
    for (auto& [button, result] : answers)
        if (box.clickedButton() == button) return result;
    // Closed without a button: the answer of Escape.
    return request.Buttons.Contains(mbCancel) ? mrCancel
                                              : (request.Buttons.Contains(mbNo) ? mrNo : mrOk);
}

}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) {
    Hook() = std::move(hook);
}

int MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    TMessageBoxRequest request;
    request.Text = Msg;
    request.Caption = DlgType == mtCustom ? Application->Title : captions[DlgType];
    request.Type = DlgType;
    request.Buttons = Buttons;
    return Ask(request);
}

void ShowMessage(const std::string& Msg) {
    TMessageBoxRequest request;
    request.Text = Msg;
    request.Caption = Application->Title;
    request.Type = mtCustom;
    request.Buttons = {mbOK};
    Ask(request);
}

int TApplication::MessageBox(const std::string& Text, const std::string& Caption, unsigned Flags) {
    TMessageBoxRequest request;
    request.Text = Text;
    request.Caption = Caption;
    switch (Flags & 0xF0) {
        case MB_ICONHAND:
            request.Type = mtError;
            break;
        case MB_ICONQUESTION:
            request.Type = mtConfirmation;
            break;
        case MB_ICONEXCLAMATION:
            request.Type = mtWarning;
            break;
        case MB_ICONASTERISK:
            request.Type = mtInformation;
            break;
        default:
            request.Type = mtCustom;
            break;
    }
    switch (Flags & 0x0F) {
        case MB_OKCANCEL:
            request.Buttons = {mbOK, mbCancel};
            break;
        case MB_ABORTRETRYIGNORE:
            request.Buttons = {mbAbort, mbRetry, mbIgnore};
            break;
        case MB_YESNOCANCEL:
            request.Buttons = {mbYes, mbNo, mbCancel};
            break;
        case MB_YESNO:
            request.Buttons = {mbYes, mbNo};
            break;
        case MB_RETRYCANCEL:
            request.Buttons = {mbRetry, mbCancel};
            break;
        default:
            request.Buttons = {mbOK};
            break;
    }
    return Ask(request);
}
