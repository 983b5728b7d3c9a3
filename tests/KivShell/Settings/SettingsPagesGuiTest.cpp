/*
 * Drives the settings pages as a user would, with key events, clicks and clipboard reads, and
 * compares the result with AppSettings, the store and the visible notes. Each test works on
 * settings kept in a temporary file, so the user's own are not touched. Dialogs, the keyring, the
 * connection test and toasts are replaced by callbacks, which lets a test choose the answer and
 * when it comes. Where a page updates through the main queue or the event loop, the test drains or
 * waits before it looks.
 */
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/KivButton.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Settings/AboutSettingsView.h"
#include "KivShell/Settings/AutomationSettingsView.h"
#include "KivShell/Settings/GeneralSettingsView.h"
#include "KivShell/Settings/PixelLimitField.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "KivShell/Settings/SaveSettingsView.h"
#include "KivShell/Settings/SettingsField.h"
#include "KivShell/Settings/SettingsSegments.h"
#include "KivShell/Settings/UploadSettingsView.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Typing as the keyboard does it, one key event per character; pasted, the whole text in one.
void typeInto(QWidget* widget, const QString& text, bool pasted = false)
{
    // Splitting on an empty separator yields each character with an empty string at either end,
    // which SkipEmptyParts removes. Empty text that is not pasted therefore sends no event at all.
    const QStringList pieces = pasted ? QStringList { text } : text.split(QString(), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        // The key code is 0 because the field takes its input from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, piece);
        QApplication::sendEvent(widget, &press);
    }
}

// For keys that act by their code, such as Return; the event carries no text.
void pressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

void clickAt(QWidget* widget, QPoint point)
{
    // Mouse events need the position both in the widget and on the screen. sendEvent delivers at
    // once, so the effects can be checked on return.
    const QPointF global = widget->mapToGlobal(QPointF(point));
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(point), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // A release names the button that went up, while the set of buttons still held is already
    // empty.
    QMouseEvent release(
        QEvent::MouseButtonRelease, QPointF(point), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The store writes to a temporary folder and the settings refer to the store, so the three members
// must stay in this order. English is set for each test because the expected texts are compared
// literally.
class SettingsPagesGuiTest : public ::testing::Test {
protected:
    SettingsPagesGuiTest() { Lang::shared().setCurrent(AppLanguage::en); }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
};

TEST_F(SettingsPagesGuiTest, ScrollLimitFieldWhileTypingAndOnReturn)
{
    GeneralSettingsView page(&settings);
    auto* field = page.findChild<PixelLimitField*>(QStringLiteral("scrollLimit"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("20 000"));
    // The cases share one field and one settings object, so each starts from the value the one
    // before it stored. Their order matters: "Return on empty" expects 1000 because the clamped
    // 500 left it there.
    struct Case {
        const char* name;
        QString typed;
        bool pressReturn;
        bool pasted;
        qint64 stored;
        QString shown;
    };
    // While typing, a number below 1000 is not stored, as it may be the start of a longer one;
    // Return raises it to 1000. 250000 passes through 2500 and 25000, and its last digit takes it
    // over the cap, so 200000 is stored and shown. The twenty digits exceed what a qint64 holds
    // and are pasted in one event, because typed singly their first four, 1234, would already be
    // stored.
    const Case cases[] = {
        { "999 is left alone", QStringLiteral("999"), false, false, 20000, QStringLiteral("999") },
        { "1000 is stored", QStringLiteral("1000"), false, false, 1000, QStringLiteral("1000") },
        { "over the cap shows the cap", QStringLiteral("250000"), false, false, 200000,
            QStringLiteral("200 000") },
        { "grouped text stays as typed", QStringLiteral("12 345"), false, false, 12345,
            QStringLiteral("12 345") },
        { "Return on 500 clamps", QStringLiteral("500"), true, false, 1000, QStringLiteral("1 000") },
        { "Return on empty shows the stored value", QString(), true, false, 1000, QStringLiteral("1 000") },
        { "twenty digits pasted are ignored", QStringLiteral("12345678901234567890"), false, true, 1000,
            QStringLiteral("12345678901234567890") },
        { "and Return shows the stored value", QStringLiteral("12345678901234567890"), true, true, 1000,
            QStringLiteral("1 000") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the field must not write either: the 999 case still finds 20000 stored after
        // it.
        field->selectAll();
        field->del();
        typeInto(field, c.typed, c.pasted);
        if (c.pressReturn)
            pressKey(field, Qt::Key_Return);
        EXPECT_EQ(settings.scrollLimitPx(), c.stored);
        EXPECT_EQ(field->text(), c.shown);
    }
}

TEST_F(SettingsPagesGuiTest, GeneralControlsWriteAtOnceAndTheLastLanguageStays)
{
    GeneralSettingsView page(&settings);
    // Sized and shown first, so the segments have real rectangles to click.
    page.resize(560, 560);
    page.show();
    auto* after = page.findChild<SettingsSegments*>(QStringLiteral("afterCapture"));
    ASSERT_TRUE(after);
    // Segments count from 0, so this is the third one.
    clickAt(after, after->segmentRect(2).center().toPoint());
    EXPECT_EQ(settings.afterCapture(), AfterCapture::copy);
    // The key is in the store right after the click, with no save step between.
    EXPECT_TRUE(store.contains(QStringLiteral("general.afterCapture")));

    // With a single language stored, the click asks for the last one to go. A check box flips
    // itself on a click, so the page has to tick it again after the refusal.
    settings.setOcrLanguages({ QStringLiteral("vi-VT") });
    page.languageBox(QStringLiteral("vi-VT"))->click();
    EXPECT_EQ(settings.ocrLanguages(), QStringList { QStringLiteral("vi-VT") });
    EXPECT_TRUE(page.languageBox(QStringLiteral("vi-VT"))->isChecked());
    page.languageBox(QStringLiteral("ja-JP"))->click();
    EXPECT_EQ(settings.ocrLanguages(), (QStringList { QStringLiteral("vi-VT"), QStringLiteral("ja-JP") }));
    // One box for each language offered.
    EXPECT_EQ(page.findChildren<QCheckBox*>().size(), 13);
}

TEST_F(SettingsPagesGuiTest, ClearsAskFirstAndReportWhenTheHistoryIsDone)
{
    HistoryStore::shared();
    for (const bool confirmed : { false, true }) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        PrivacySettingsView page({}, &settings);
        QStringList asked;
        // Stands in for the confirmation dialog: it records the question and gives this round's
        // answer.
        page.confirm = [&](const QString& message, const QString&) {
            asked << message;
            return confirmed;
        };
        page.clearHistory();
        page.clearTextIndex();
        // Checked before the branch, since both questions are asked whatever the answer is.
        EXPECT_EQ(asked,
            (QStringList { QStringLiteral("Clear the history?"), QStringLiteral("Clear the text index?") }));
        if (!confirmed) {
            // Runs what may be queued, so that a clear started in spite of the refusal would have
            // a chance to show its line.
            TestSupport::drainMainQueue();
            EXPECT_TRUE(page.clearedLine()->isHidden());
            continue;
        }
        // Shown only once the history has done it (the index clear finishes last).
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return page.clearedLine()->text() == QStringLiteral("Index cleared."); }));
        EXPECT_FALSE(page.clearedLine()->isHidden());
    }
    // The home folder is shortened to a tilde in the sentence shown to the user.
    EXPECT_TRUE(PrivacySettingsView::statement(
        QStringLiteral("1.0"), QDir::homePath() + QStringLiteral("/.local/share/Vantle"))
                    .endsWith(QStringLiteral("The index and history live in ~/.local/share/Vantle.")));
}

TEST_F(SettingsPagesGuiTest, TheSecretGoesToTheKeyringOnceConfirmedAndAFailedWriteIsShown)
{
    QStringList writes;
    // The writer below captures this by reference, so changing it later changes the answer to the
    // next write.
    Keychain::Status keyring = Keychain::Status::locked;
    // The reader answers before it returns, so the field already holds "old" once the page is
    // built.
    UploadSettingsView::SecretStore secrets { [](std::function<void(Keychain::Answer)> done) {
                                                 done({ Keychain::Status::ok, QStringLiteral("old") });
                                             },
        [&](const QString& value, std::function<void(Keychain::Status)> done) {
            writes << value;
            done(keyring);
        } };
    SettingsWindowController::Environment environment;
    QList<SettingsWindowController::Environment::TestDone> pending;
    environment.testUploadConnection
        = [&](SettingsWindowController::Environment::TestDone done) { pending << done; };
    UploadSettingsView page(environment, secrets, &settings);
    EXPECT_EQ(page.secretField()->text(), QStringLiteral("old"));
    EXPECT_EQ(page.secretField()->echoMode(), QLineEdit::Password);

    // A locked keyring's password prompt would take the rest of the typing: nothing is stored per
    // keystroke, only once the field is confirmed.
    typeInto(page.secretField(), QStringLiteral("X"));
    EXPECT_TRUE(writes.isEmpty());
    pressKey(page.secretField(), Qt::Key_Return);
    // The typed X lands after the loaded value, and the whole field is written, once.
    EXPECT_EQ(writes, QStringList { QStringLiteral("oldX") });
    EXPECT_FALSE(page.secretNote()->isHidden());
    EXPECT_TRUE(page.secretNote()->text().startsWith(
        QStringLiteral("The keyring was not unlocked, or its prompt was cancelled.")))
        << page.secretNote()->text().toStdString();
    EXPECT_EQ(page.secretField()->text(), QStringLiteral("oldX")); // kept for the next try

    // A test with a secret the keyring did not take says so and tests nothing.
    page.testConnection();
    // The environment's callback was never called, so no connection was tried with a secret that
    // is not stored.
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_TRUE(page.resultLine()->text().startsWith(
        QStringLiteral("The keyring was not unlocked, or its prompt was cancelled.")));
    // The button must be usable again after the refusal, or the user could not retry.
    EXPECT_TRUE(page.testButton()->isEnabled());

    // From here on the keyring takes the secret, and the next confirmed write must clear the note.
    keyring = Keychain::Status::ok;
    typeInto(page.secretField(), QStringLiteral("Y"));
    pressKey(page.secretField(), Qt::Key_Return);
    EXPECT_EQ(writes.last(), QStringLiteral("oldXY"));
    EXPECT_TRUE(page.secretNote()->isHidden());
    // Nothing of the secret went into the settings file.
    EXPECT_FALSE(TestSupport::readFile(store.filePath()).contains("oldX"));

    page.testConnection();
    // While the callback is pending the button shows the progress and is disabled, so a second
    // test cannot be started by a click.
    EXPECT_EQ(page.testButton()->text(), QStringLiteral("Testing…"));
    EXPECT_FALSE(page.testButton()->isEnabled());
    ASSERT_EQ(pending.size(), 1);
    pending.takeFirst()(QStringLiteral("Bucket not found (404)."));
    EXPECT_EQ(page.resultLine()->text(), QStringLiteral("Bucket not found (404)."));
    EXPECT_TRUE(page.testButton()->isEnabled());
    // The secret was confirmed and accepted above, so the second test has nothing to write and the
    // count must not grow.
    const qsizetype stored = writes.size();
    page.testConnection();
    EXPECT_EQ(writes.size(), stored) << "a secret already stored is not stored again";
    // No value means success; a string is the failure text, shown as it is.
    pending.takeFirst()(std::nullopt);
    EXPECT_EQ(page.resultLine()->text(), QStringLiteral("Connected. The bucket is reachable."));

    // Typing and closing the page without confirming keeps the new secret.
    typeInto(page.secretField(), QStringLiteral("Z"));
    // Shown first, so that hide() is a real change of visibility, as when the user closes the
    // page.
    page.show();
    page.hide();
    EXPECT_EQ(writes.last(), QStringLiteral("oldXYZ"));
}

// A result appearing beside a row of buttons leaves the buttons where they were: a second click
// must land on the button the first one hit.
TEST_F(SettingsPagesGuiTest, ButtonRowsStayPutWhenAResultAppears)
{
    HistoryStore::shared();
    // Gives the button's x in page coordinates once the pending layout has run, or -1 when no
    // child has that name. The callers assert that the first value is not negative, as otherwise
    // two failed lookups would compare equal.
    const auto xOf = [](QWidget* page, const char* name) {
        QApplication::processEvents();
        auto* button = page->findChild<QWidget*>(QString::fromLatin1(name));
        return button ? button->mapTo(page, QPoint()).x() : -1;
    };
    {
        PrivacySettingsView page({}, &settings);
        page.confirm = [](const QString&, const QString&) { return true; };
        page.resize(552, 560);
        page.show();
        const int before = xOf(&page, "clearHistory");
        ASSERT_GE(before, 0);
        page.clearHistory();
        // Waits for the line to appear, since the comparison means nothing while the row is
        // unchanged.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !page.clearedLine()->isHidden(); }));
        EXPECT_EQ(xOf(&page, "clearHistory"), before);
    }
    {
        SettingsWindowController::Environment environment;
        QList<SettingsWindowController::Environment::TestDone> pending;
        environment.testUploadConnection
            = [&](SettingsWindowController::Environment::TestDone done) { pending << done; };
        // This keyring answers ok without a secret, as on a page where none has been saved; the
        // write also succeeds, so the test reaches its callback.
        UploadSettingsView::SecretStore secrets { [](std::function<void(Keychain::Answer)> done) {
                                                     done({ Keychain::Status::ok, std::nullopt });
                                                 },
            [](const QString&, std::function<void(Keychain::Status)> done) { done(Keychain::Status::ok); } };
        UploadSettingsView page(environment, secrets, &settings);
        page.resize(552, 560);
        page.show();
        const int before = xOf(&page, "testConnection");
        ASSERT_GE(before, 0);
        page.testConnection();
        ASSERT_EQ(pending.size(), 1);
        // A long message, which would push the button aside if the two shared the row's width.
        pending.takeFirst()(
            QStringLiteral("Access denied (403). Check the access key, secret and bucket policy."));
        EXPECT_FALSE(page.resultLine()->isHidden());
        EXPECT_EQ(xOf(&page, "testConnection"), before);
    }
}

// A value longer than its field (the default file-name template) shows its first letters, also
// after the user has typed in it and moved on; the secret field keeps typing at its end.
TEST_F(SettingsPagesGuiTest, LongValuesShowTheirBeginning)
{
    // Set before the page is built, so the field starts out with a text wider than itself.
    settings.setNameTemplate(QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss} from {app} in {title}"));
    SaveSettingsView page(&settings);
    page.resize(552, 560);
    page.show();
    QApplication::processEvents();
    SettingsField* field = nullptr;
    // The field is found by the template it shows, so the template must differ from the text of
    // the page's other fields.
    for (SettingsField* each : page.findChildren<SettingsField*>()) {
        if (each->text() == settings.nameTemplate())
            field = each;
    }
    ASSERT_TRUE(field);
    EXPECT_EQ(field->cursorPosition(), 0);
    field->setFocus();
    // Moves the cursor to the end without selecting, so the typed character is added and replaces
    // nothing.
    field->end(false);
    typeInto(field, QStringLiteral("!"));
    field->clearFocus();
    // Leaving the field takes the cursor back to the start, which scrolls the first letters into
    // view again; the edit itself stays.
    EXPECT_EQ(field->cursorPosition(), 0);
    EXPECT_TRUE(field->text().endsWith(QStringLiteral("!")));
}

TEST_F(SettingsPagesGuiTest, SavingFolderNotesAndTheQualityRow)
{
    SaveSettingsView page(&settings);
    EXPECT_TRUE(page.folderNote()->isHidden());
    const QString missingParent = dir.filePath(QStringLiteral("nowhere/deeper/still"));
    const QString file = dir.filePath(QStringLiteral("a-file"));
    TestSupport::writeFile(file, "x");
    struct Case {
        const char* name;
        QString folder;
        bool noted;
    };
    // The note appears for anything but an existing folder given by its full path. That includes a
    // folder that is yet to be made, where it informs and does not refuse.
    const Case cases[] = {
        { "an existing folder", dir.path(), false },
        { "a folder made on first save", dir.filePath(QStringLiteral("new")), true },
        { "a file", file, true },
        { "a relative path", QStringLiteral("pictures"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.folderField()->setFocus();
        page.folderField()->selectAll();
        page.folderField()->del();
        typeInto(page.folderField(), c.folder);
        // The note follows the setting through the main queue, so it is looked at after draining.
        TestSupport::drainMainQueue();
        EXPECT_EQ(settings.saveFolderPath(), c.folder); // stored as typed, whatever it is
        EXPECT_EQ(!page.folderNote()->isHidden(), c.noted);
    }
    // The format is changed in the settings and not on the page, so this also checks that an open
    // page follows a change made elsewhere.
    settings.setImageFormat(ImageFormatChoice::png);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(page.qualitySlider()->isEnabled());
    settings.setImageFormat(ImageFormatChoice::jpeg);
    TestSupport::drainMainQueue();
    EXPECT_TRUE(page.qualitySlider()->isEnabled());
    // The slider takes 73, but the stored quality is rounded to 75.
    page.qualitySlider()->setValue(73);
    EXPECT_EQ(settings.jpegQuality(), 75);
}

TEST_F(SettingsPagesGuiTest, AboutLabelReportAndSystemName)
{
    // The second argument goes in parentheses, and an empty one drops the parentheses with it.
    EXPECT_EQ(AboutSettingsView::versionLabel(QStringLiteral("1.4.0"), QStringLiteral("112"), false),
        QStringLiteral("Version 1.4.0 (112) · Direct"));
    EXPECT_EQ(AboutSettingsView::versionLabel(QStringLiteral("1.4.0"), QString(), false),
        QStringLiteral("Version 1.4.0 · Direct"));
    // Reads PRETTY_NAME from text in the os-release format, with or without quotes. NAME alone is
    // not used: such a text gives plain "Linux".
    EXPECT_EQ(AboutSettingsView::systemName("NAME=Debian\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
        QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(AboutSettingsView::systemName("PRETTY_NAME=Arch\n"), QStringLiteral("Arch"));
    EXPECT_EQ(AboutSettingsView::systemName("NAME=x\n"), QStringLiteral("Linux"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(AboutSettingsView::versionReport(
                  QStringLiteral("1.4.0"), QStringLiteral("112"), false, QStringLiteral("Fedora 40")),
        QStringLiteral("Vantle 1.4.0 (112) · Bản tải trực tiếp · Fedora 40"));
    Lang::shared().setCurrent(AppLanguage::en);

    AboutSettingsView page({});
    // The chip copies the same report that copiedText() returns, which ends with the name of the
    // running system.
    page.versionChip()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.copiedText());
    EXPECT_TRUE(page.copiedText().endsWith(AboutSettingsView::currentSystemName()));
}

TEST_F(SettingsPagesGuiTest, AutomationCopiesVantleLinksOnly)
{
    AutomationSettingsView page;
    // A known text on the clipboard makes it visible whether the next click writes to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // This row shows a pattern with an ellipsis and not a link that could be opened, so clicking
    // it copies nothing.
    page.linkRow(QStringLiteral("…?then=save"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_TRUE(page.copied().isEmpty());
    page.linkRow(QStringLiteral("vantle://ocr"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("vantle://ocr"));
    page.linkRow(QStringLiteral("vantle://search"))->click();
    // The page remembers the latest link copied, so the second click replaces the first.
    EXPECT_EQ(page.copied(), QStringLiteral("vantle://search"));
    EXPECT_EQ(AutomationSettingsView::featuredLinks().size(), 5);
}

TEST_F(SettingsPagesGuiTest, FolderButtonsSayWhereTheFolderIsWhenNothingOpensFolders)
{
    // A desktop without a file manager (a bare window manager): the buttons did nothing at all.
    // No handler can be found in empty system folders, whatever this machine has installed.
    QTemporaryDir system;
    // The environment belongs to the whole process, so the old values are kept and put back at the
    // end.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path()));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system.path()));
    struct Toast {
        QString title;
        QString subtitle;
    };
    QList<Toast> toasts;
    // The toast callback sits on a shared object, so it is kept as well and restored after the
    // rows.
    const auto before = Kiv::shared().toast;
    // Collects the toasts instead of showing them; a missing subtitle is recorded as an empty
    // string.
    Kiv::shared().toast = [&toasts](const QString& title, std::optional<QString> subtitle, KivMood) {
        toasts.append({ title, subtitle.value_or(QString()) });
    };
    settings.setSaveFolderPath(dir.filePath(QStringLiteral("Shots")));

    struct Row {
        const char* name;
        AppLanguage language;
        bool privacyPage;
        QString button;
        QString title;
        QString folder;
    };
    // Asked of the application itself, as the data folder depends on the machine and the user.
    const QString dataFolder = AppSettings::appSupportDirectory().value_or(QString());
    const Row rows[] = {
        { "data folder, English", AppLanguage::en, true, QStringLiteral("Data folder"),
            QStringLiteral("No file manager to open the folder"), dataFolder },
        { "data folder, Vietnamese", AppLanguage::vi, true, QStringLiteral("Thư mục dữ liệu"),
            QStringLiteral("Không có trình quản lý tệp để mở thư mục"), dataFolder },
        { "save folder, English", AppLanguage::en, false, QStringLiteral("Show in file manager"),
            QStringLiteral("No file manager to open the folder"), dir.filePath(QStringLiteral("Shots")) },
        { "save folder, Vietnamese", AppLanguage::vi, false, QStringLiteral("Mở trong trình quản lý tệp"),
            QStringLiteral("Không có trình quản lý tệp để mở thư mục"),
            dir.filePath(QStringLiteral("Shots")) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the page is made, so its buttons carry this row's wording and can be found by
        // it.
        Lang::shared().setCurrent(row.language);
        toasts.clear();
        std::unique_ptr<QWidget> page;
        if (row.privacyPage)
            page = std::make_unique<PrivacySettingsView>(SettingsWindowController::Environment {}, &settings);
        else
            page = std::make_unique<SaveSettingsView>(&settings);
        QAbstractButton* pressed = nullptr;
        // Found by the visible text, which also checks the button's translation: with a wrong
        // wording there is no match and the test stops at the ASSERT.
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (button->text() == row.button)
                pressed = button;
        }
        ASSERT_TRUE(pressed);
        pressed->click();
        // Exactly one toast for a click; fatal, because the entry is read by index below.
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_EQ(toasts[0].title, row.title);
        // The subtitle has to name the full path, so the user can reach the folder by other means.
        EXPECT_EQ(toasts[0].subtitle, QFileInfo(row.folder).absoluteFilePath());
    }
    Lang::shared().setCurrent(AppLanguage::en);
    // The replacement refers to the local list of toasts, so it must not stay installed after this
    // test returns.
    Kiv::shared().toast = before;
    qputenv("XDG_DATA_DIRS", dataDirs);
    qputenv("XDG_CONFIG_DIRS", configDirs);
}

} // namespace
