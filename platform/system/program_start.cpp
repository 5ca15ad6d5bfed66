#include "platform/system/program_start.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include "platform/windowing/application.h"

bool StartThisProgram(const std::vector<std::string>& arguments) {
    TApplication::Initialize();
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), list);
}
