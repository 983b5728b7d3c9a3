/*
 * Checks helper functions that turn dates, shortcuts, key codes and version data into text or Qt
 * keys, then the handling of the login autostart entry and the staged warm-up of windows. The
 * table-driven tests loop over rows and put the current row in a trace, so that a failure names
 * its case. Several tests change state shared by the whole process or kept on disk: the current
 * language, the application version, the launch-at-login setting, XDG_CONFIG_DIRS and the entry
 * file. The language and the version are put back after use, while the autostart fixture resets
 * the setting and the files before its tests and removes the files after them.
 */
#include "KivShell/Support/ShellSupport.h"
#include "KivShell/Support/AppInfo.h"
#include "KivShell/Support/LaunchAtLogin.h"
#include "KivShell/Support/ShellWarmup.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Switches the shared language for the life of a block and puts the former one back on exit, also
// when a failed ASSERT returns early from the test. Declared inside a loop body, it restores the
// language before the next row starts.
class LanguageScope {
public:
    // The former language is read in the initialiser list, before the body overwrites it; read
    // after setCurrent, it would only hold the new one.
    explicit LanguageScope(AppLanguage language)
        : previous(Lang::shared().current())
    {
        Lang::shared().setCurrent(language);
    }
    ~LanguageScope() { Lang::shared().setCurrent(previous); }

private:
    AppLanguage previous;
};

} // namespace

TEST(ShellSupportTest, RelativeDateNamesNearDaysAndOtherwiseTheShortDate)
{
    // A fixed "now" makes the expected day names independent of the day the test runs.
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 30));
    struct Row {
        AppLanguage language;
        QDateTime date;
        QString startsWith;
        QString contains;
    };
    // The day names follow the calendar date, not the hours elapsed: 23:59 on 3 March is under 16
    // hours before "now" and still reads "Yesterday", while midnight on 4 March is already "Today"
    // and shows as 12:00 in English. 18 February, 14 days back, falls through to the short date.
    const Row rows[] = {
        { AppLanguage::en, QDateTime(QDate(2026, 3, 4), QTime(9, 5)), QStringLiteral("Today, "),
            QStringLiteral("9:05") },
        { AppLanguage::en, QDateTime(QDate(2026, 3, 4), QTime(0, 0)), QStringLiteral("Today, "),
            QStringLiteral("12:00") },
        { AppLanguage::en, QDateTime(QDate(2026, 3, 3), QTime(23, 59)), QStringLiteral("Yesterday, "),
            QStringLiteral("11:59") },
        { AppLanguage::en, QDateTime(QDate(2026, 3, 5), QTime(8, 0)), QStringLiteral("Tomorrow, "),
            QStringLiteral("8:00") },
        { AppLanguage::en, QDateTime(QDate(2026, 2, 18), QTime(9, 5)), QStringLiteral("2/18/26, "),
            QStringLiteral("9:05") },
        { AppLanguage::vi, QDateTime(QDate(2026, 3, 4), QTime(9, 5)), QStringLiteral("Hôm nay, "),
            QStringLiteral("09:05") },
        { AppLanguage::vi, QDateTime(QDate(2026, 3, 3), QTime(21, 5)), QStringLiteral("Hôm qua, "),
            QStringLiteral("21:05") },
        { AppLanguage::vi, QDateTime(QDate(2026, 2, 18), QTime(9, 5)), QStringLiteral("18/02/2026, "),
            QStringLiteral("09:05") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.date.toString(Qt::ISODate).toStdString());
        LanguageScope language(row.language);
        const QString text = relativeDateText(row.date, now);
        EXPECT_TRUE(text.startsWith(row.startsWith)) << text.toStdString();
        // Start and time are checked apart, so the test does not fix what follows the time, such
        // as the AM/PM mark and the kind of space before it. The Vietnamese rows do demand the
        // leading zero: "9:05" would not contain "09:05".
        EXPECT_TRUE(text.contains(row.contains)) << text.toStdString();
    }
}

// A shot's age badge is narrow: its short form keeps the time of today's shot (with AM/PM) and
// the day of an older one, instead of an ellipsis where the AM/PM was.
TEST(ShellSupportTest, RelativeDateHasAShortFormThatKeepsWhatMatters)
{
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 30));
    struct Row {
        const char* name;
        AppLanguage language;
        QDateTime date;
        QString shortForm;
    };
    const Row rows[] = {
        { "today: the time with its half of the day", AppLanguage::en,
            QDateTime(QDate(2026, 3, 4), QTime(21, 5)), QStringLiteral("9:05") },
        { "yesterday: the day", AppLanguage::en, QDateTime(QDate(2026, 3, 3), QTime(9, 5)),
            QStringLiteral("Yesterday") },
        { "older: the short date", AppLanguage::en, QDateTime(QDate(2026, 2, 18), QTime(9, 5)),
            QStringLiteral("2/18/26") },
        { "today in Vietnamese", AppLanguage::vi, QDateTime(QDate(2026, 3, 4), QTime(21, 5)),
            QStringLiteral("21:05") },
        { "yesterday in Vietnamese", AppLanguage::vi, QDateTime(QDate(2026, 3, 3), QTime(9, 5)),
            QStringLiteral("Hôm qua") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LanguageScope language(row.language);
        const QStringList forms = relativeDateForms(row.date, now);
        // Fatal on purpose: the checks below take first() and last(), which need a list that is
        // not empty and which must be two different entries for the length comparison to mean
        // anything.
        ASSERT_EQ(forms.size(), 2);
        EXPECT_EQ(forms.first(), relativeDateText(row.date, now));
        EXPECT_TRUE(forms.last().startsWith(row.shortForm)) << forms.last().toStdString();
        EXPECT_LT(forms.last().size(), forms.first().size());
    }
    // The rows' own scopes have ended by now and restored the earlier language, so English is set
    // again for the AM/PM check. 21:05 has to end in "PM"; the row above only looked at how the
    // text starts.
    LanguageScope english(AppLanguage::en);
    EXPECT_TRUE(relativeDateForms(QDateTime(QDate(2026, 3, 4), QTime(21, 5)), now)
                    .last()
                    .endsWith(QStringLiteral("PM")));
}

TEST(ShellSupportTest, ShortcutTextIsTheOneDisplayFormOrADash)
{
    EXPECT_EQ(shortcutText(std::nullopt), QStringLiteral("\u2014"));
    // Code 49 is the space key, as in the key table of the next test, and all four modifiers are
    // set. The name of the key has to come last, after the modifiers.
    const KeyCombo all(49, KeyCombo::control | KeyCombo::option | KeyCombo::shift | KeyCombo::command);
    EXPECT_EQ(shortcutText(all), all.displayString());
    EXPECT_TRUE(shortcutText(all).endsWith(QStringLiteral("Space"))) << shortcutText(all).toStdString();
}

TEST(ShellSupportTest, MenuKeyEquivalents)
{
    struct Row {
        quint32 keyCode;
        std::optional<Qt::Key> key;
    };
    // The codes do not follow the order of the keys (F1 is 122, F2 is 120, F3 is 99), so nothing
    // can be worked out from a neighbour and every key here has its own row.
    const Row rows[] = {
        { 122, Qt::Key_F1 },
        { 120, Qt::Key_F2 },
        { 99, Qt::Key_F3 },
        { 118, Qt::Key_F4 },
        { 96, Qt::Key_F5 },
        { 97, Qt::Key_F6 },
        { 98, Qt::Key_F7 },
        { 100, Qt::Key_F8 },
        { 101, Qt::Key_F9 },
        { 109, Qt::Key_F10 },
        { 103, Qt::Key_F11 },
        { 111, Qt::Key_F12 },
        { 126, Qt::Key_Up },
        { 125, Qt::Key_Down },
        { 123, Qt::Key_Left },
        { 124, Qt::Key_Right },
        { 36, Qt::Key_Return },
        { 48, Qt::Key_Tab },
        { 49, Qt::Key_Space },
        { 51, Qt::Key_Backspace },
        { 53, Qt::Key_Escape },
        // A code with no place on the keyboard has no one-character name.
        { 0xFFFF, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(menuKeyEquivalent(row.keyCode), row.key);
    }
    // A character key binds its character when the layout names it with one; "?" (no layout
    // data) binds nothing.
    const QString name = KeyCombo::keyName(0);
    if (name == QLatin1String("?")) {
        EXPECT_EQ(menuKeyEquivalent(0), std::nullopt);
    } else {
        // Qt's key values for Latin letters are the code points of the capitals, hence toUpper():
        // a layout that names code 0 "a" gives U+0041, which is Qt::Key_A.
        EXPECT_EQ(menuKeyEquivalent(0), static_cast<Qt::Key>(name.at(0).toUpper().unicode()));
    }
}

TEST(ShellSupportTest, VersionTextsFallBackToTheirDefaults)
{
    // The version belongs to the whole process, so it is saved here and put back after the checks.
    // Those are EXPECTs, which let the test run on to the restoring line even when one fails.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(shellVersionString(), QStringLiteral("1.0"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.3.1"));
    EXPECT_EQ(shellVersionString(), QStringLiteral("2.3.1"));
    QCoreApplication::setApplicationVersion(version);
    EXPECT_EQ(shellBuildString(), QString());
    EXPECT_FALSE(shellCopyrightString().isEmpty());
}

// Starts its tests from the same state: no entry of the user's, an empty place for system-wide
// entries and the setting off.
class LaunchAtLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(LaunchAtLogin::entryPath());
        systemDir = QDir::homePath() + QStringLiteral("/system-xdg");
        QDir(systemDir).removeRecursively();
        // Points the system-wide lookup at a folder of the test's own. Otherwise an entry
        // installed on the machine could make isEnabled() true with no user entry present.
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDir));
        AppSettings::shared().setLaunchAtLogin(false);
    }
    void TearDown() override
    {
        QFile(LaunchAtLogin::entryPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(LaunchAtLogin::entryPath());
        QDir(systemDir).removeRecursively();
    }
    QString systemDir;
};

TEST_F(LaunchAtLoginTest, SetWritesAndRemovesTheAutostartEntryAndMirrorsTheSetting)
{
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(LaunchAtLogin::set(true));
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(AppSettings::shared().launchAtLogin());
    const QString entry = QString::fromUtf8(TestSupport::readFile(LaunchAtLogin::entryPath()));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The path is expected bare and followed at once by the line end, so the test program has to
    // lie at a path that needs no quoting or escaping.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 ")
        + QCoreApplication::applicationFilePath() + QLatin1Char('\n')))
        << entry.toStdString();

    // set() returns the state after the call, not whether the call worked: false is the right
    // answer to switching off.
    EXPECT_FALSE(LaunchAtLogin::set(false));
    EXPECT_FALSE(QFile::exists(LaunchAtLogin::entryPath()));
    EXPECT_FALSE(AppSettings::shared().launchAtLogin());
}

TEST_F(LaunchAtLoginTest, SyncWritesTheEntryStateIntoTheSetting)
{
    // The setting says on while no entry exists: sync() has to believe the file and turn the
    // setting off. The next step goes the other way, with an entry present and the setting off.
    AppSettings::shared().setLaunchAtLogin(true);
    LaunchAtLogin::sync();
    EXPECT_FALSE(AppSettings::shared().launchAtLogin());

    TestSupport::writeFile(
        LaunchAtLogin::entryPath(), LaunchAtLogin::entryText(QStringLiteral("/usr/bin/vantle")));
    LaunchAtLogin::sync();
    EXPECT_TRUE(AppSettings::shared().launchAtLogin());

    // An entry the user switched off does not start anything.
    TestSupport::writeFile(
        LaunchAtLogin::entryPath(), "[Desktop Entry]\nType=Application\nExec=vantle\nHidden=true\n");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    // This text has no Hidden key, so X-GNOME-Autostart-enabled=false must be enough by itself.
    TestSupport::writeFile(
        LaunchAtLogin::entryPath(), "[Desktop Entry]\nExec=vantle\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
}

TEST_F(LaunchAtLoginTest, ASystemWideEntryIsHiddenByTheUsersOwn)
{
    TestSupport::writeFile(systemDir + QStringLiteral("/autostart/vantle.desktop"),
        "[Desktop Entry]\nType=Application\nExec=vantle\n");
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    EXPECT_FALSE(LaunchAtLogin::set(false));
    // With no system-wide entry, switching off deletes the user's file. Here the file has to stay,
    // because deleting it would let the system-wide entry take effect again.
    EXPECT_TRUE(QFile::exists(LaunchAtLogin::entryPath()));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    EXPECT_TRUE(LaunchAtLogin::set(true));
}

TEST_F(LaunchAtLoginTest, AFailedRegistrationReportsTheRealState)
{
    // The autostart folder's place is taken by a file: the entry cannot be written.
    const QString folder = QFileInfo(LaunchAtLogin::entryPath()).absolutePath();
    // Deletes everything in the folder that holds the entry, so the test needs a configuration
    // folder of its own.
    QDir(folder).removeRecursively();
    TestSupport::writeFile(folder, "not a folder");
    EXPECT_FALSE(LaunchAtLogin::set(true));
    EXPECT_FALSE(AppSettings::shared().launchAtLogin());
    // TearDown only removes the entry itself; left in place, this file would keep later tests from
    // creating the folder.
    QFile::remove(folder);
}

TEST(LaunchAtLoginEntryTest, ExecQuotesProgramPathsThatNeedIt)
{
    struct Row {
        QString program;
        QString exec;
    };
    // Two layers of escaping meet in the third row. Quoting for Exec puts a backslash before a
    // quote, dollar, backtick or backslash, and the desktop file's string rules then double every
    // backslash: $ ends up as \\$ and one backslash as four. A percent sign is doubled but needs
    // no quotes, and a line break becomes a backslash and the letter n.
    const Row rows[] = {
        { QStringLiteral("/usr/bin/vantle"),
            QStringLiteral("Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 /usr/bin/vantle") },
        { QStringLiteral("/opt/My Apps/vantle"),
            QStringLiteral("Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 \"/opt/My Apps/vantle\"") },
        { QStringLiteral("/opt/a\"b$c`d\\e/vantle"),
            QStringLiteral(
                "Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 \"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e/vantle\"") },
        { QStringLiteral("/opt/100%/vantle"),
            QStringLiteral("Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 /opt/100%%/vantle") },
        // A line break would end the Exec line and start a key of the path's choosing.
        { QStringLiteral("/opt/a\nHidden=true/vantle"),
            QStringLiteral("Exec=env VANTLE_LAUNCHED_AT_LOGIN=1 \"/opt/a\\nHidden=true/vantle\"") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.program.toStdString());
        const QString text = QString::fromUtf8(LaunchAtLogin::entryText(row.program));
        EXPECT_TRUE(text.contains(row.exec + QLatin1Char('\n'))) << text.toStdString();
        // Looks for a real line break before the key. The last row does contain "Hidden=", but
        // after the escaped break, within the Exec line.
        EXPECT_FALSE(text.contains(QStringLiteral("\nHidden="))) << text.toStdString();
    }
}

TEST(ShellWarmupTest, RunsEachStepOnceSkipsAVisibleHomeAndWaitsForAnOpenPopup)
{
    // Laying the settings out off screen closes an open menu, so no later step runs under one.
    struct Row {
        bool homeVisible;
        int popupMilliseconds;
        QStringList expected;
    };
    const Row rows[] = {
        { false, 0, { QStringLiteral("menu"), QStringLiteral("settings"), QStringLiteral("home") } },
        { true, 0, { QStringLiteral("menu"), QStringLiteral("settings") } },
        { false, 1000, { QStringLiteral("menu"), QStringLiteral("settings"), QStringLiteral("home") } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.popupMilliseconds);
        SCOPED_TRACE(row.homeVisible);
        ShellWarmup warmup;
        QStringList log;
        QElapsedTimer clock;
        clock.start();
        qint64 settingsAt = 0, homeAt = 0;
        bool ranUnderPopup = false;
        // The popup is simulated by the clock: it counts as open for the row's first
        // popupMilliseconds, and with 0 it is never open.
        const auto popupOpen = [&] { return clock.elapsed() < row.popupMilliseconds; };
        warmup.steps.prewarmStatusMenu = [&] { log << QStringLiteral("menu"); };
        warmup.steps.prewarmSettings = [&] {
            log << QStringLiteral("settings");
            settingsAt = clock.elapsed();
            ranUnderPopup |= popupOpen();
        };
        warmup.steps.homeWindowVisible = [&] { return row.homeVisible; };
        warmup.steps.prewarmHome = [&] {
            log << QStringLiteral("home");
            homeAt = clock.elapsed();
            ranUnderPopup |= popupOpen();
        };
        warmup.steps.popupOpen = popupOpen;
        warmup.run();
        warmup.run();
        // The first step runs inside run() itself and the others come later. A single "menu" after
        // two calls shows that the second call started nothing anew.
        EXPECT_EQ(log, QStringList { QStringLiteral("menu") });
        // The condition never holds, so this waits the full time, 1500 ms or 2500 ms with the
        // popup, and leaves room for both delayed steps and for a wrongly repeated one to show up
        // in the log.
        TestSupport::waitUntil(
            [&] { return false; }, std::chrono::milliseconds(1500 + row.popupMilliseconds));
        EXPECT_EQ(log, row.expected);
        EXPECT_FALSE(ranUnderPopup);
        // With no popup the settings step must wait at least 590 ms; with the 1000 ms popup the
        // larger bound applies, so it may not run before 1000 ms.
        EXPECT_GE(settingsAt, std::max(590, row.popupMilliseconds));
        // For a visible home the step never runs and homeAt stays 0, which would make the
        // difference negative.
        if (!row.homeVisible) {
            EXPECT_GE(homeAt - settingsAt, 590);
        }
        // A run after the sequence has finished must do nothing either; a restart would add "menu"
        // to the log at once.
        warmup.run();
        EXPECT_EQ(log, row.expected);
    }
}
