/*
 * Turns starting at login on and off by writing, reading and removing a desktop-entry file in the
 * user's config folder. A change goes through set(), which edits the file, reads the state back
 * with isEnabled() and copies that answer into the setting, so the setting follows the files and
 * not the request. The user's own entry is asked first, and system-wide entries count only when it
 * cannot be read. Switching off may therefore mean writing a hiding entry instead of just deleting
 * one.
 */
#include "KivShell/Support/LaunchAtLogin.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/AtomicFile.h"
#include "Platform/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace LaunchAtLogin {

namespace {

const QString entryName = QStringLiteral("autostart/vantle.desktop");

// The keys of the [Desktop Entry] group; none when the file cannot be read.
std::optional<QHash<QString, QString>> readEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QHash<QString, QString> keys;
    // Other groups, such as desktop actions, may have their own Name and Exec keys; without this
    // flag they would overwrite those of the main group.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // The split is at the first "=", so "Exec=env A=1 /bin/x" gives the key "Exec" and the
        // value "env A=1 /bin/x". A line with no "=" or with nothing before it is dropped, and a
        // repeated key keeps its last value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

bool entryIsActive(const QHash<QString, QString>& keys)
{
    // A missing key reads as an empty string, which equals neither word, so an entry without both
    // keys counts as active.
    return keys.value(QStringLiteral("Hidden")) != QLatin1String("true")
        && keys.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

// An entry the system installed for every user (in $XDG_CONFIG_DIRS) that is in effect.
bool systemEntryIsActive()
{
    const QString user = entryPath();
    for (const QString& path : QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, entryName)) {
        // The search also covers the user's own config folder, so the user's entry turns up here
        // and must be passed over.
        if (QFileInfo(path).absoluteFilePath() == QFileInfo(user).absoluteFilePath())
            continue;
        if (const auto keys = readEntry(path); keys && entryIsActive(*keys))
            return true;
    }
    return false;
}

// One argument of an Exec line, quoted by the rules of desktop entries when it needs quoting.
QString execArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    // A lone "%" starts a field code in an Exec line, so it is doubled even when no quotes are
    // needed: "/opt/50%/app" becomes "/opt/50%%/app".
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument has to be written as a pair of quotes, or it would vanish from the command
    // line.
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return quoted;
    QString inner;
    for (const QChar c : quoted) {
        // These four characters keep a special meaning inside the quotes. For "a$b" this step
        // gives one backslash before the "$", and the doubling below makes it two in the file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        inner += c;
    }
    // The value of a key escapes its backslashes once more.
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // A value holds no line break of its own: one in the path is written as the escape the
    // desktop-entry rules give for it, else it would end the Exec line there.
    inner.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    // The line-break escapes must follow the doubling of backslashes, or their own backslash would
    // be doubled too and no longer read as an escape.
    inner.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void mirrorIntoSetting(bool enabled)
{
    AppSettings& settings = AppSettings::shared();
    if (settings.launchAtLogin() != enabled)
        settings.setLaunchAtLogin(enabled);
}

bool registerEntry(QString& error)
{
    const QString path = entryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the autostart folder");
        return false;
    }
    if (!AtomicFile::write(path, entryText(QCoreApplication::applicationFilePath()))) {
        error = QStringLiteral("cannot write ") + path;
        return false;
    }
    return true;
}

// An entry that is already gone counts as success. The removal comes first, then the check for a
// system-wide entry decides whether a hiding one has to take its place.
bool unregisterEntry(QString& error)
{
    const QString path = entryPath();
    QFile file(path);
    if (file.exists() && !file.remove()) {
        error = file.errorString();
        return false;
    }
    // A system-wide entry stays in effect until the user's own entry hides it.
    if (systemEntryIsActive()) {
        // Hidden=true makes entryIsActive() answer false, and since isEnabled() reads the user's
        // file first, the system-wide entry is no longer asked.
        const QByteArray hidden = "[Desktop Entry]\nType=Application\nName=Vantle\nHidden=true\n";
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !AtomicFile::write(path, hidden)) {
            error = QStringLiteral("cannot write ") + path;
            return false;
        }
    }
    return true;
}

} // namespace

bool moveProgram(const QString& program)
{
    const QString path = entryPath();
    // Both tests are needed: isEnabled() can be true through a system-wide entry alone, and an
    // existing user entry may be a hiding one that must stay as it is.
    if (!QFileInfo::exists(path) || !isEnabled())
        return true;
    if (!AtomicFile::write(path, entryText(program))) {
        qCWarning(lcShell, "cannot point the autostart entry at the moved program");
        return false;
    }
    return true;
}

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + entryName;
}

QByteArray entryText(const QString& program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Vantle\n");
    text += QStringLiteral("Comment=Screenshots and screen text\n");
    // The env command sets the marker for the started process, and the path is made absolute so
    // that it does not depend on the session's working folder.
    text += QStringLiteral("Exec=env ") + QLatin1String(markerVariable) + QStringLiteral("=1 ")
        + execArgument(QFileInfo(program).absoluteFilePath()) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool isEnabled()
{
    // Any readable file decides here, even one with no keys; only a failed read falls through to
    // the system-wide entries.
    if (const auto keys = readEntry(entryPath()))
        return entryIsActive(*keys);
    return systemEntryIsActive();
}

void sync()
{
    mirrorIntoSetting(isEnabled());
}

bool set(bool on)
{
    QString error;
    const bool done = on ? registerEntry(error) : unregisterEntry(error);
    if (!done) {
        const QString line = QStringLiteral("KivShell: launch at login ")
            + QLatin1String(on ? "register" : "unregister") + QStringLiteral(" failed: ") + error;
        qCWarning(lcShell).noquote() << line;
    }
    // The state is read back even after a failure: if set(true) cannot write and no other entry is
    // active, the setting becomes false and so does the answer.
    const bool enabled = isEnabled();
    mirrorIntoSetting(enabled);
    return enabled;
}

} // namespace LaunchAtLogin
