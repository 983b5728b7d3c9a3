/*
 * Reads and writes settings in a typed store, generating one getter and one setter for each row of
 * the settings list. A read goes through read(), which picks the rules for the type and falls back
 * to the row's default; a write turns the value into its stored form with storedForm() and
 * announces the change. The constructor runs the migration first, so later reads through the
 * object see its result. The save folder sits on top of these generated accessors, kept as text
 * with ~ for the home folder and expanded when asked for.
 */
#include "AppSettings.h"

#include "KivKit/Notifications.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Numbers.h"
#include "Platform/StandardFolders.h"
#include "Platform/UserDefaults.h"

#include <QDir>

#include <cmath>

namespace {

using Kind = UserDefaults::Kind;

// The stored value, read by the rules of its setting type; none means the default applies.
template <typename T> std::optional<T> readStored(const UserDefaults& store, const QString& key);

template <> std::optional<bool> readStored<bool>(const UserDefaults& store, const QString& key)
{
    const QVariant value = store.object(key);
    switch (UserDefaults::kindOf(value)) {
    case Kind::Bool:
        return value.toBool();
    case Kind::Integer:
    case Kind::Real: {
        const double number = value.toDouble();
        if (number == 0.0 || number == 1.0)
            return number == 1.0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A real number is taken only when it is whole: 90.0 reads as 90, 90.5 gives none. The range is
// checked before the cast, because converting a double outside it is undefined in C++. A stored
// bool gives none.
template <> std::optional<qint64> readStored<qint64>(const UserDefaults& store, const QString& key)
{
    const QVariant value = store.object(key);
    switch (UserDefaults::kindOf(value)) {
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Real: {
        const double number = value.toDouble();
        // Integral and inside the 64-bit range (2^63 itself is just outside).
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0)
            return static_cast<qint64>(number);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

template <> std::optional<QString> readStored<QString>(const UserDefaults& store, const QString& key)
{
    return store.stringValue(key);
}

template <> std::optional<QStringList> readStored<QStringList>(const UserDefaults& store, const QString& key)
{
    const auto list = store.listValue(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    strings.reserve(list->size());
    for (const QVariant& element : *list) {
        // One element that is not a string rejects the whole list, so a caller does not get a
        // shortened one. An empty list passes and stays empty instead of becoming the default.
        if (UserDefaults::kindOf(element) != Kind::String)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

template <> std::optional<QByteArray> readStored<QByteArray>(const UserDefaults& store, const QString& key)
{
    return store.dataValue(key);
}

// A stored string unchanged, a stored number as its decimal text, none for anything else.
std::optional<QString> stringForm(const UserDefaults& store, const QString& key)
{
    const QVariant value = store.object(key);
    switch (UserDefaults::kindOf(value)) {
    case Kind::String:
        return value.toString();
    case Kind::Integer:
        return QString::number(value.toLongLong());
    case Kind::Real:
        return Numbers::formatShortest(value.toDouble());
    default:
        return std::nullopt;
    }
}

// Enumerations go from stored text to a case, so a text that matches no case, say "webp" under
// save.format, reads as the default png. The stored value is left as it was.
template <typename T> T read(const UserDefaults& store, const QString& key, const T& def)
{
    if constexpr (RawEnum<T>) {
        const auto text = stringForm(store, key);
        if (!text)
            return def;
        return fromRaw<T>(*text).value_or(def);
    } else {
        return readStored<T>(store, key).value_or(def);
    }
}

// Has to mirror read(): an enumeration is stored as its text, the form stringForm() hands back,
// and the other types as themselves.
template <typename T> QVariant storedForm(const T& value)
{
    if constexpr (RawEnum<T>)
        return rawValue(value);
    else if constexpr (std::is_same_v<T, qint64>)
        return QVariant::fromValue<qint64>(value);
    else
        return QVariant::fromValue(value);
}

QString homeFolder()
{
    return StandardFolders::homeFolder();
}

} // namespace

AppSettings& AppSettings::shared()
{
    // Allocated once and not deleted, so no destructor runs at exit while other code may still
    // read settings.
    static AppSettings* const settings = new AppSettings(UserDefaults::standard());
    return *settings;
}

// The store is held by reference and must outlive this object.
AppSettings::AppSettings(UserDefaults& store, QObject* parent)
    : QObject(parent)
    , defaults(store)
{
    runMigrations();
}

// Write order: the change signal, the store, then the notification one main-queue turn later.
#define VANTLE_DEFINE_SETTING(Type, getter, setter, key, def)                                                \
    Type AppSettings::getter() const                                                                         \
    {                                                                                                        \
        return read<Type>(defaults, QStringLiteral(key), def);                                               \
    }                                                                                                        \
    void AppSettings::setter(const Type& value)                                                              \
    {                                                                                                        \
        emit objectWillChange();                                                                             \
        defaults.setObject(QStringLiteral(key), storedForm<Type>(value));                                    \
        NotificationCenter::defaultCenter().postOnMainQueue(KivSettingsDidChange, QStringLiteral(key));      \
    }
// Setters do not compare with the old value: setTimerSeconds(3) over a stored 3 still signals,
// stores and posts. The key text is also the notification's object, so changing it in a row both
// loses the stored value and affects observers.
VANTLE_APP_SETTINGS(VANTLE_DEFINE_SETTING)
#undef VANTLE_DEFINE_SETTING

void AppSettings::rememberOcrLastMode(OCRResultMode mode)
{
    // Same order as in a generated setter, and the same key and stored form, so ocrLastMode()
    // reads it back; only the store call differs, by deferring the file write.
    emit objectWillChange();
    defaults.setObjectDeferred(Keys::ocrLastMode, storedForm<OCRResultMode>(mode));
    NotificationCenter::defaultCenter().postOnMainQueue(KivSettingsDidChange, QString(Keys::ocrLastMode));
}

bool AppSettings::writeDeferred()
{
    return defaults.flush();
}

void AppSettings::runMigrations()
{
    // A stored Automatic format becomes PNG once; Automatic chosen later stays.
    if (readStored<bool>(defaults, formatMigrationKey).value_or(false))
        return;
    // With nothing stored the comparison is false, so the format is left to its default. This goes
    // straight to the store, without objectWillChange or a posted change.
    if (stringForm(defaults, Keys::imageFormat) == QLatin1String("auto"))
        defaults.setString(Keys::imageFormat, QStringLiteral("png"));
    // Set last and in both cases: if the run ends before this line, the next one repeats the step
    // harmlessly, since a format already turned to png no longer matches.
    defaults.setBool(formatMigrationKey, true);
}

QString AppSettings::saveFolderURL() const
{
    const QString chosen = saveFolderPath();
    if (!chosen.isEmpty()) {
        QString path = chosen;
        // With the home folder /home/me, "~/Shots" becomes /home/me/Shots. A form like "~other/x"
        // is not expanded and, like other relative paths, is resolved against the working
        // directory.
        if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
            path = homeFolder() + path.mid(1);
        return QDir::cleanPath(QDir::current().absoluteFilePath(path));
    }
    return StandardFolders::picturesFolder() + QStringLiteral("/Vantle");
}

void AppSettings::setSaveFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString home = QDir::cleanPath(homeFolder());
    // Both sides are cleaned first, so a trailing slash or a ".." does not hide a match. The added
    // slash keeps siblings apart: with home /home/me, /home/me/Shots is stored as "~/Shots", but
    // /home/mega stays whole.
    if (path == home)
        setSaveFolderPath(QStringLiteral("~"));
    else if (home != QLatin1String("/") && path.startsWith(home + u'/'))
        setSaveFolderPath(QStringLiteral("~") + path.mid(home.size()));
    else
        setSaveFolderPath(path);
}

std::optional<QString> AppSettings::appSupportDirectory()
{
    auto folder = StandardFolders::dataFolder();
    if (!folder)
        qCWarning(lcKit) << "KivKit: the data folder could not be created";
    return folder;
}
