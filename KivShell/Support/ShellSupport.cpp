/*
 * Turns dates, shortcuts and key codes into what the shell's menus show or bind. The date
 * functions share relativeDateParts(), which picks the words and the locale from the current
 * interface language at each call, so a language change shows in the next text made.
 * menuKeyEquivalent() tries fixed tables first and the key's name last.
 */
#include "KivShell/Support/ShellSupport.h"

#include "KivKit/Language/Lang.h"

#include <QLocale>

namespace {

QLocale displayLocale()
{
    return Lang::shared().current() == AppLanguage::vi ? QLocale(QLocale::Vietnamese, QLocale::Vietnam)
                                                       : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

QString relativeDateText(const QDateTime& date)
{
    return relativeDateText(date, QDateTime::currentDateTime());
}

namespace {

// The day and the time of a relative date, each as shown.
std::pair<QString, QString> relativeDateParts(const QDateTime& date, const QDateTime& now)
{
    const QLocale locale = displayLocale();
    const QDateTime local = date.toLocalTime();
    // Calendar days in local time are counted, not spans of 24 hours: 23:50 seen at 00:10 is 20
    // minutes ago, yet gives -1 and so "Yesterday".
    const qint64 days = now.toLocalTime().date().daysTo(local.date());
    QString day;
    if (days == 0)
        day = Lang::pick(QStringLiteral("Today"), QStringLiteral("Hôm nay"));
    else if (days == -1)
        day = Lang::pick(QStringLiteral("Yesterday"), QStringLiteral("Hôm qua"));
    else if (days == 1)
        day = Lang::pick(QStringLiteral("Tomorrow"), QStringLiteral("Ngày mai"));
    else
        day = locale.toString(local.date(), QLocale::ShortFormat);
    return { day, locale.toString(local.time(), QLocale::ShortFormat) };
}

} // namespace

QString relativeDateText(const QDateTime& date, const QDateTime& now)
{
    const auto [day, time] = relativeDateParts(date, now);
    return day + QStringLiteral(", ") + time;
}

QStringList relativeDateForms(const QDateTime& date, const QDateTime& now)
{
    const auto [day, time] = relativeDateParts(date, now);
    const bool today = now.toLocalTime().date() == date.toLocalTime().date();
    return { day + QStringLiteral(", ") + time, today ? time : day };
}

QString shortcutText(const std::optional<KeyCombo>& combo)
{
    if (!combo)
        return QStringLiteral("\u2014");
    return combo->displayString();
}

std::optional<Qt::Key> menuKeyEquivalent(quint32 keyCode)
{
    // Virtual key codes of F1…F12 in order.
    static constexpr quint32 functionKeys[] = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
    // The position in the table is the offset from Key_F1, so its order matters: 120 is at index 1
    // and gives Key_F2.
    for (int i = 0; i < 12; ++i) {
        if (functionKeys[i] == keyCode)
            return static_cast<Qt::Key>(Qt::Key_F1 + i);
    }
    switch (keyCode) {
    case 126:
        return Qt::Key_Up;
    case 125:
        return Qt::Key_Down;
    case 123:
        return Qt::Key_Left;
    case 124:
        return Qt::Key_Right;
    case 36:
        return Qt::Key_Return;
    case 48:
        return Qt::Key_Tab;
    case 49:
        return Qt::Key_Space;
    case 51:
        return Qt::Key_Backspace;
    case 53:
        return Qt::Key_Escape;
    default:
        break;
    }
    // A longer name or "?" has no single character to bind, so such a key gets no equivalent.
    const QString name = KeyCombo::keyName(keyCode);
    if (name.size() != 1 || name == QLatin1String("?"))
        return std::nullopt;
    // Qt names a character key by its upper-case code point (Key_A is 'A').
    const char16_t c = name.at(0).toUpper().unicode();
    // Control characters are refused, since they name no printable key; "a" passes as 0x41, which
    // is Key_A.
    if (c < 0x20)
        return std::nullopt;
    return static_cast<Qt::Key>(c);
}
