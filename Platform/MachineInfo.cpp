/*
 * Answers questions about the operating system, hardware model and account by reading small system
 * files and the user database. The os-release getters share one mutex-guarded copy of the file's
 * text and pass it to parsing functions that keep no state and accept any such text. A source that
 * cannot be read gives a fallback value or an empty string, not an error.
 */
#include "MachineInfo.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace MachineInfo {

namespace {

// At most 64 KiB is read and the rest is cut off; a file that cannot be opened looks the same as
// an empty one.
QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024);
}

struct OsReleaseCache {
    QMutex mutex;
    // Empty: the system's own files.
    QString path;
    // Unset means not read yet. A failed read is stored as an empty array, so it is not retried
    // until setOsReleasePath resets it.
    std::optional<QByteArray> text;
};

OsReleaseCache& osReleaseCache()
{
    static OsReleaseCache cache;
    return cache;
}

// Read once per path: the facts of a capture are asked for on every shot.
QByteArray osReleaseText()
{
    OsReleaseCache& cache = osReleaseCache();
    // Held across the file read, so simultaneous first callers wait for one read instead of each
    // doing their own.
    const QMutexLocker lock(&cache.mutex);
    if (!cache.text) {
        if (!cache.path.isEmpty()) {
            cache.text = readSmallFile(cache.path);
        } else {
            cache.text = readSmallFile(QStringLiteral("/etc/os-release"));
            if (cache.text->isEmpty())
                cache.text = readSmallFile(QStringLiteral("/usr/lib/os-release"));
        }
    }
    return *cache.text;
}

// The value of one KEY=value line, its quotes removed; none when the key is absent.
std::optional<QByteArray> osReleaseValue(const QByteArray& osRelease, const QByteArray& key)
{
    std::optional<QByteArray> found;
    const QByteArray prefix = key + '=';
    // The loop runs on after a match, so the last of several assignments to a key wins, as it
    // would in a shell.
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QByteArray value = line.mid(prefix.size());
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        found = value;
    }
    return found;
}

} // namespace

QString nameFromOsRelease(const QByteArray& osRelease)
{
    const QString name
        = QString::fromUtf8(osReleaseValue(osRelease, "NAME").value_or(QByteArray())).trimmed();
    return name.isEmpty() ? QStringLiteral("Linux") : name;
}

void setOsReleasePath(const QString& path)
{
    OsReleaseCache& cache = osReleaseCache();
    const QMutexLocker lock(&cache.mutex);
    cache.path = path;
    cache.text.reset();
}

QString systemName()
{
    return nameFromOsRelease(osReleaseText());
}

QString prettyNameFromOsRelease(const QByteArray& osRelease)
{
    const QString pretty
        = QString::fromUtf8(osReleaseValue(osRelease, "PRETTY_NAME").value_or(QByteArray())).trimmed();
    if (!pretty.isEmpty())
        return pretty;
    const QString version
        = QString::fromUtf8(osReleaseValue(osRelease, "VERSION_ID").value_or(QByteArray())).trimmed();
    return version.isEmpty() ? nameFromOsRelease(osRelease)
                             : nameFromOsRelease(osRelease) + QLatin1Char(' ') + version;
}

QString systemVersion()
{
    return prettyNameFromOsRelease(osReleaseText());
}

QString fullNameFromAccount(const QByteArray& gecos, const QByteArray& login)
{
    // Only text before the first comma counts: "Front Desk,Room 4" gives "Front Desk", while
    // ",Room 4" falls back to the login.
    const QString name = QString::fromUtf8(gecos.split(',').value(0)).trimmed();
    return name.isEmpty() ? QString::fromUtf8(login) : name;
}

QString userFullName()
{
    passwd entry {};
    passwd* found = nullptr;
    // The strings of the entry live in this buffer, so they are copied before it goes; an entry
    // too big for it makes the call fail and the name empty.
    QByteArray buffer(16384, Qt::Uninitialized);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), static_cast<size_t>(buffer.size()), &found) != 0
        || !found)
        return {};
    return fullNameFromAccount(
        QByteArray(found->pw_gecos ? found->pw_gecos : ""), QByteArray(found->pw_name ? found->pw_name : ""));
}

QString versionFromOsRelease(const QByteArray& osRelease)
{
    const QString versionID
        = QString::fromUtf8(osReleaseValue(osRelease, "VERSION_ID").value_or(QByteArray()));
    // "22.04" → 22, 4, 0; a part that is no number (a suffix such as "rc1") ends the version.
    QList<qulonglong> numbers;
    for (const QString& part : versionID.split(u'.')) {
        bool ok = false;
        const qulonglong number = part.toULongLong(&ok, 10);
        // The first-character test is needed because toULongLong also tolerates leading white
        // space. "22.4rc1.5" stops at its second part and gives "22.0.0".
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
    return versionFromOsRelease(osReleaseText());
}

QString machineModel()
{
    static const QString model
        = QString::fromUtf8(readSmallFile(QStringLiteral("/sys/devices/virtual/dmi/id/product_name")))
              .trimmed();
    return model;
}

} // namespace MachineInfo
