#include "platform/system/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstring>

#include "platform/graphics/screen.h"

namespace {

QClipboard* SystemClipboard() {
    EnsureGuiApplication();
    return QGuiApplication::clipboard();
}

}  // namespace

std::string TClipboard::AsText(int charset) const {
    return Utf8ToAnsi(SystemClipboard()->text().toStdString(), charset);
}

void TClipboard::SetAsText(const std::string& text, int charset) {
    SystemClipboard()->setText(QString::fromStdString(AnsiToUtf8(text, charset)));
}

void TClipboard::SetTextBuf(const char* buffer, int charset) {
    SetAsText(buffer == nullptr ? std::string() : std::string(buffer, std::strlen(buffer)),
              charset);
}

bool TClipboard::HasText() const {
    return !SystemClipboard()->text().isEmpty();
}

void TClipboard::Clear() {
    SystemClipboard()->clear();
}

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}
