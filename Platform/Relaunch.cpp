/*
 * Starts a detached shell with a script and hands it a process id and a program path. Both go in
 * as separate arguments rather than as script text, so spaces or quotes in the path need no
 * escaping.
 */
#include "Platform/Relaunch.h"

#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace Relaunch {

bool startAfterExit(qint64 pid, const QString& program)
{
    // Zero and negative ids mean process groups to calls such as kill, so they are refused.
    if (pid <= 0 || program.isEmpty())
        return false;
    QProcess helper;
    helper.setProgram(QStringLiteral("/bin/sh"));
    // "sh" fills $0; the id and the program follow as $1 and $2.
    helper.setArguments({ QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"),
        QString::number(pid), program });
    helper.setWorkingDirectory(QDir::homePath());
    helper.setStandardInputFile(QProcess::nullDevice());
    helper.setStandardOutputFile(QProcess::nullDevice());
    helper.setStandardErrorFile(QProcess::nullDevice());
    if (!helper.startDetached()) {
        qCWarning(lcPlatform, "cannot start the relaunch helper");
        return false;
    }
    return true;
}

bool startAfterThisProcess(const QString& program)
{
    return startAfterExit(QCoreApplication::applicationPid(), program);
}

} // namespace Relaunch
