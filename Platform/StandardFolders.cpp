/*
 * Works out the folders the application uses from environment variables, with fallbacks under the
 * home folder, and creates its own ones with owner-only access. The config, data and cache folders
 * share xdgBase(), which rests on homeFolder(), which in turn asks the user database when HOME is
 * empty. Nothing is cached: each call reads the environment again.
 */
#include "StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With XDG_CACHE_HOME unset or relative and HOME=/home/u, the fallback ".cache" gives
// "/home/u/.cache".
QString xdgBase(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The base directory specification says relative paths are invalid and must be ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return StandardFolders::homeFolder() + '/' + fallbackUnderHome;
}

} // namespace

namespace StandardFolders {

bool makePrivateFolder(const QString& path)
{
    // mkpath() also succeeds for a folder that already exists, so the mode below is set again on
    // each call. Only the last folder gets it; parents created on the way keep the default mode.
    if (!QDir().mkpath(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0;
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? realHomeFolder() : QDir::cleanPath(home);
}

QString realHomeFolder()
{
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    // homeFolder() calls this function when HOME is empty, so falling back to it here would
    // recurse without end.
    return QDir::homePath();
}

QString configFolder()
{
    const QString path = xdgBase("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Vantle");
    // The result is ignored, so the path comes back even when the folder could not be made;
    // dataFolder() reports that case instead.
    makePrivateFolder(path);
    return path;
}

std::optional<QString> dataFolder()
{
    const QString path = xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Vantle");
    if (!makePrivateFolder(path))
        return std::nullopt;
    return path;
}

QString cacheFolder()
{
    const QString path = xdgBase("XDG_CACHE_HOME", QStringLiteral(".cache")) + QStringLiteral("/Vantle");
    makePrivateFolder(path);
    return path;
}

QString picturesFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_PICTURES_DIR");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return QDir::cleanPath(fromEnvironment);
    const QString located = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt answers the home folder itself when no Pictures folder is configured.
    if (!located.isEmpty() && QDir::cleanPath(located) != homeFolder())
        return QDir::cleanPath(located);
    return homeFolder() + QStringLiteral("/Pictures");
}

QString runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The folder must already exist, since this branch does not create it.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    // Not the temporary folder itself: its sweep at start must never meet the instance's lock.
    const QString fallback = cacheFolder() + QStringLiteral("/run");
    makePrivateFolder(fallback);
    return fallback;
}

} // namespace StandardFolders
