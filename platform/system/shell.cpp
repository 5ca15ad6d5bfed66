#include "platform/system/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/windowing/application.h"

bool ShellOpenURL(const std::string& url) {
    TApplication::Initialize();
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool ShellOpenFile(const std::string& fileName) {
    TApplication::Initialize();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(fileName)));
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    TApplication::Initialize();
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

bool PlaySoundFile(const std::string& fileName) {
    for (const char* player : {"paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!exe.isEmpty()) return StartProgram(exe.toStdString(), {fileName});
    }
    return false;
}
