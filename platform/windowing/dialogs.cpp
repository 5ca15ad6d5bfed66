#include "platform/windowing/dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/runtime/ansi.h"
#include "platform/windowing/application.h"

namespace {

TFileDialogHook& Hook() {
    static TFileDialogHook hook;
    return hook;
}

bool Headless() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

}  // namespace

void SetFileDialogHook(TFileDialogHook hook) {
    Hook() = std::move(hook);
}

bool TFileDialog::Execute() {
    TApplication::Initialize();
    TFileDialogRequest request;
    request.Kind = kind_;
    request.Title = Title;
    request.InitialDir = InitialDir;
    request.Filter = Filter;
    request.FileName = FileName;
    bool confirmed = false;
    if (Hook()) {
        confirmed = Hook()(request);
    } else if (!Headless()) {
        QString start = QString::fromStdString(AnsiToUtf8(InitialDir));
        if (!FileName.empty()) {
            if (!start.isEmpty() && !start.endsWith('/')) start += '/';
            start += QString::fromStdString(AnsiToUtf8(FileName));
        }
        const QString caption = QString::fromStdString(AnsiToUtf8(Title));
        const QString chosen = kind_ == fdSave
                                   ? QFileDialog::getSaveFileName(nullptr, caption, start)
                                   : QFileDialog::getOpenFileName(nullptr, caption, start);
        confirmed = !chosen.isEmpty();
        request.FileName = Utf8ToAnsi(chosen.toStdString());
    }
    if (confirmed) FileName = request.FileName;
    return confirmed;
}

TFindDialog::~TFindDialog() {
    delete static_cast<QDialog*>(window_);
}

void TFindDialog::Execute() {
    TApplication::Initialize();
    showing_ = true;
    if (Headless()) return;
    if (window_ == nullptr) {
        auto* dialog = new QDialog();
        dialog->setWindowTitle(QStringLiteral("Find"));
        auto* layout = new QHBoxLayout(dialog);
        auto* text = new QLineEdit(dialog);
        auto* matchCase = new QCheckBox(QStringLiteral("Match case"), dialog);
        auto* find = new QPushButton(QStringLiteral("Find next"), dialog);
        layout->addWidget(text);
        layout->addWidget(matchCase);
        layout->addWidget(find);
        QObject::connect(find, &QPushButton::clicked, [this, text, matchCase] {
            FindText = Utf8ToAnsi(text->text().toStdString());
            MatchCase = matchCase->isChecked();
            Find();
        });
        QObject::connect(dialog, &QDialog::finished, [this] { showing_ = false; });
        window_ = dialog;
    }
    auto* dialog = static_cast<QDialog*>(window_);
    dialog->show();
    dialog->raise();
}

void TFindDialog::CloseDialog() {
    showing_ = false;
    if (window_ != nullptr) static_cast<QDialog*>(window_)->hide();
}

void TFindDialog::Find() {
    if (OnFind) OnFind(this);
}
