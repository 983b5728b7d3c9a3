#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class UserDefaults;

// The interface language.
enum class AppLanguage {
    en,
    vi,
};

template <> struct RawCases<AppLanguage> {
    static constexpr std::array<std::pair<AppLanguage, const char*>, 2> table { {
        { AppLanguage::en, "en" },
        { AppLanguage::vi, "vi" },
    } };
};

// Holds the current interface language. Every user-visible text is an English/Vietnamese pair
// picked at display time with Lang::pick; views redraw on currentChanged, menus and windows
// rebuild their texts on "KivLanguageDidChange".
class Lang : public QObject {
    Q_OBJECT
public:
    // Created on first use from the system's preferred languages and UserDefaults::standard().
    static Lang& shared();

    // A holder over `store` whose default comes from `preferredLanguages` (first entry wins).
    Lang(UserDefaults& store, const QStringList& preferredLanguages, QObject* parent = nullptr);

    AppLanguage current() const { return currentLanguage.load(); }
    // Stores the choice under "ui.language", publishes it and posts "KivLanguageDidChange";
    // does nothing when the language is already current. Main thread.
    void setCurrent(AppLanguage language);

    // `vi` when the shared holder's language is Vietnamese, otherwise `en`. No fallback.
    static QString pick(const QString& en, const QString& vi);

    // A count and its noun in the shared holder's language: "1 step", "3 steps", "3 bước" (a
    // Vietnamese noun has no plural form).
    static QString count(qint64 value, const QString& one, const QString& many, const QString& vi);

    // A whole number for people to read, its thousands grouped the way the language writes them:
    // "6,000" in English, "6 000" in Vietnamese with a no-break space, so it never wraps inside.
    static QString number(qint64 value, AppLanguage language);
    // The same in the shared holder's language.
    static QString number(qint64 value);

    // The language a new holder starts with.
    static AppLanguage initialLanguage(const QStringList& preferredLanguages, const UserDefaults& store);

    static inline const QString storeKey = QStringLiteral("ui.language");

signals:
    // Sent before the value changes.
    void currentWillChange();
    void currentChanged(AppLanguage language);

private:
    UserDefaults& store;
    std::atomic<AppLanguage> currentLanguage;
};
