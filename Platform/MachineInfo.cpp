#include "MachineInfo.h"

#include <QFile>
#include <QList>
#include <QStringList>

namespace MachineInfo {

namespace {

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

} // namespace

QString versionFromOsRelease(const QByteArray& osRelease)
{
    QString versionID;
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("VERSION_ID="))
            continue;
        QByteArray value = line.mid(static_cast<qsizetype>(sizeof("VERSION_ID=") - 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        versionID = QString::fromUtf8(value);
    }
    // "22.04" → 22, 4, 0; a part that is no number (a suffix such as "rc1") ends the version.
    QList<qulonglong> numbers;
    for (const QString& part : versionID.split(u'.')) {
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok, 10);
        if (!ok || part.isEmpty() || !part.front().isDigit())
            break;
        numbers.append(number);
        if (numbers.size() == 3)
            break;
    }
    while (numbers.size() < 3)
        numbers.append(0);
    return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

QString osVersion()
{
    static const QString version = [] {
        QByteArray text = readSmallFile(QStringLiteral("/etc/os-release"));
        if (text.isEmpty())
            text = readSmallFile(QStringLiteral("/usr/lib/os-release"));
        return versionFromOsRelease(text);
    }();
    return version;
}

QString machineModel()
{
    static const QString model
        = QString::fromUtf8(readSmallFile(QStringLiteral("/sys/devices/virtual/dmi/id/product_name")))
              .trimmed();
    return model;
}

} // namespace MachineInfo
