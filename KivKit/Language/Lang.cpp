/*
 * Keeps the interface language and formats texts and counts by it. A stored choice wins over the
 * system's first preferred language; setCurrent() saves a new choice, swaps the atomic value and
 * then tells listeners. The static helpers read the shared holder on each call, so a text fetched
 * after a change is in the new language.
 */
#include "KivKit/Language/Lang.h"

#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QLocale>

Lang& Lang::shared()
{
    static Lang* const holder = new Lang(UserDefaults::standard(), QLocale::system().uiLanguages());
    return *holder;
}

Lang::Lang(UserDefaults& store, const QStringList& preferredLanguages, QObject* parent)
    : QObject(parent)
    , store(store)
    , currentLanguage(initialLanguage(preferredLanguages, store))
{ }

AppLanguage Lang::initialLanguage(const QStringList& preferredLanguages, const UserDefaults& store)
{
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    const AppLanguage systemLanguage
        = first.startsWith(QLatin1String("vi")) ? AppLanguage::vi : AppLanguage::en;
    if (const auto stored = store.stringValue(storeKey)) {
        // A stored value that names no known language falls through to the system's.
        if (const auto chosen = fromRaw<AppLanguage>(*stored))
            return *chosen;
    }
    return systemLanguage;
}

void Lang::setCurrent(AppLanguage language)
{
    if (language == current())
        return;
    store.setString(storeKey, rawValue(language));
    emit currentWillChange();
    // Swapped between the two signals: currentWillChange still sees the old language,
    // currentChanged and the notification the new one.
    currentLanguage.store(language);
    emit currentChanged(language);
    NotificationCenter::defaultCenter().post(KivLanguageDidChange);
}

QString Lang::pick(const QString& en, const QString& vi)
{
    return shared().current() == AppLanguage::vi ? vi : en;
}

QString Lang::count(qint64 value, const QString& one, const QString& many, const QString& vi)
{
    // Read once, so noun and digit grouping agree even if the language changes meanwhile.
    const AppLanguage language = shared().current();
    const QString& noun = language == AppLanguage::vi ? vi : (value == 1 ? one : many);
    return number(value, language) + QLatin1Char(' ') + noun;
}

QString Lang::number(qint64 value, AppLanguage language)
{
    const QChar separator = language == AppLanguage::vi ? QChar(0x00A0) : QChar(u',');
    // Digits of the magnitude, without overflow for the smallest value.
    const QString digits = QString::number(value).remove(u'-');
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where a multiple of three digits remains: 12345 gets one at i = 2,
        // giving "12,345". The i > 0 test keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return value < 0 ? QStringLiteral("-") + grouped : grouped;
}

QString Lang::number(qint64 value)
{
    return number(value, shared().current());
}
