#include "platform/windowing/dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>

#include "platform/runtime/ansi.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls_p.h"

using platform_detail::Headless;

namespace {

TFileDialogHook& Hook() {
    static TFileDialogHook hook;
    return hook;
}

// The pieces of text between the separators, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::string> FileDialogFilters(const std::string& Filter) {
    const std::vector<std::string> parts = Split(Filter, '|');
    std::vector<std::string> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (std::string p : Split(parts[i + 1], ';')) {
            if (p == "*.*") p = "*";
            if (!p.empty()) patterns += (patterns.empty() ? "" : " ") + p;
        }
        if (patterns.empty()) continue;
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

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
        QStringList filters;
        for (const std::string& f : FileDialogFilters(Filter))
            filters << QString::fromStdString(AnsiToUtf8(f));
        QString selected;
        if (FilterIndex >= 1 && FilterIndex <= filters.size()) selected = filters[FilterIndex - 1];
        const QString filter = filters.join(QStringLiteral(";;"));
        const QString chosen =
            kind_ == fdSave
                ? QFileDialog::getSaveFileName(nullptr, caption, start, filter, &selected)
                : QFileDialog::getOpenFileName(nullptr, caption, start, filter, &selected);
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
        // Enter and F3 in the dialog find the next place, as its button does.
        find->setDefault(true);
        auto* again = new QShortcut(QKeySequence(Qt::Key_F3), dialog);
        QObject::connect(again, &QShortcut::activated, find, &QPushButton::click);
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
    // Opened by the user: typing goes into it at once.
    dialog->activateWindow();
}

void TFindDialog::CloseDialog() {
    showing_ = false;
    if (window_ != nullptr) static_cast<QDialog*>(window_)->hide();
}

void TFindDialog::Find() {
    if (OnFind) OnFind(this);
}
