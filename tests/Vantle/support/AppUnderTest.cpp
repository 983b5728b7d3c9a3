#include "AppUnderTest.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace VantleTest {

AppUnderTest::AppUnderTest()
{
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

AppUnderTest::~AppUnderTest()
{
    stop();
}

void AppUnderTest::stop()
{
    if (vantle.state() != QProcess::NotRunning) {
        vantle.terminate();
        if (!vantle.waitForFinished(5000))
            vantle.kill();
    }
}

QString AppUnderTest::programPath()
{
    const QString path
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../vantle"));
    return QFileInfo(path).isExecutable() ? path : QString();
}

bool AppUnderTest::start(const QStringList& arguments, const QProcessEnvironment& extra)
{
    const QString program = programPath();
    if (program.isEmpty())
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    for (const QString& key : extra.keys())
        environment.insert(key, extra.value(key));
    vantle.setProcessEnvironment(environment);
    vantle.setProcessChannelMode(QProcess::ForwardedChannels);
    vantle.start(program, arguments);
    return vantle.waitForStarted();
}

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    TestSupport::waitUntil(
        [&] { return process.state() == QProcess::NotRunning; }, std::chrono::milliseconds(10000));
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QList<ProgramWindow> visibleProgramWindows()
{
    QList<ProgramWindow> found;
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"),
            QStringLiteral("vantle") });
    search.waitForFinished(3000);
    static const QRegularExpression geometry(
        QStringLiteral("Position: (-?\\d+),(-?\\d+).*\\n.*Geometry: (\\d+)x(\\d+)"));
    for (const QByteArray& line : search.readAllStandardOutput().split('\n')) {
        const QByteArray id = line.trimmed();
        if (id.isEmpty())
            continue;
        QProcess query;
        query.start(
            QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QString::fromLatin1(id) });
        query.waitForFinished(3000);
        const QRegularExpressionMatch match
            = geometry.match(QString::fromLatin1(query.readAllStandardOutput()));
        if (match.hasMatch())
            found.append({ id.toULongLong(),
                QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                    match.captured(4).toInt()) });
    }
    return found;
}

} // namespace VantleTest
