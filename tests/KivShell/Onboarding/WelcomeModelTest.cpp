// The onboarding model's shortcut texts and its permission poll, and the text step's shortening of
// a grabbed text.
#include "KivShell/Onboarding/WelcomeModel.h"
#include "KivShell/Onboarding/WelcomeText.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

namespace {

// The limit of 72 includes the ellipsis: a text of 73 keeps 71 characters and gains one, which
// makes 72 again.
TEST(WelcomeTextTest, ShortensGrabsToOneLineOfAtMostSeventyTwoCharacters)
{
    const QString decomposed = QStringLiteral("a\u0300"); // à as a letter and its combining mark
    struct Row {
        const char* name;
        QString text;
        QString expected;
    };
    // In the row whose spaces join under the limit, the input has 40 + 6 + 31 = 77 characters, but
    // the six line breaks become one space and 40 + 1 + 31 = 72 stays whole. Cutting before
    // joining would fail there.
    const Row rows[] = {
        { "blank lines and spaces around two words", QStringLiteral("  Cà phê\n\n\n  sữa  \t"),
            QStringLiteral("Cà phê sữa") },
        { "exactly 72 is kept whole", QString(72, u'x'), QString(72, u'x') },
        { "73 keeps 71 and an ellipsis", QString(73, u'x'), QString(71, u'x') + QChar(0x2026) },
        { "100", QString(100, u'y'), QString(71, u'y') + QChar(0x2026) },
        // Counted as a reader counts: 72 letters with their marks are 144 code units and stay whole.
        { "72 decomposed letters", decomposed.repeated(72), decomposed.repeated(72) },
        { "73 decomposed letters", decomposed.repeated(73), decomposed.repeated(71) + QChar(0x2026) },
        // The limit applies after the white space is joined.
        { "spaces that join under the limit",
            QString(40, u'a') + QStringLiteral("\n\n\n\n\n\n") + QString(31, u'b'),
            QString(40, u'a') + u' ' + QString(31, u'b') },
        { "nothing but white space", QStringLiteral(" \n\t "), QString() },
        { "empty", QString(), QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WelcomeText::shortenGrab(row.text), row.expected);
    }
}

// The sources read the fixture's members at the time of the call, so a test changes the permission
// or a shortcut by assigning to the member while the model lives.
class WelcomeModelTest : public ::testing::Test {
protected:
    WelcomeModel::Sources sources()
    {
        WelcomeModel::Sources s;
        s.granted = [this] {
            // Counts the reads, which lets the poll test tell a silent poll from one that has
            // stopped.
            ++reads;
            return granted;
        };
        // value() gives an empty string for an action missing from the table. That is how a
        // turned-off shortcut looks to the model.
        s.shortcut = [this](HotkeyAction action) { return shortcuts.value(action); };
        s.clock = &clock;
        return s;
    }

    // Time moves only when a test calls advance(), so the polls run without real waiting. As a
    // member the clock outlives the models, which are locals of the tests.
    ManualClock clock;
    bool granted = true;
    int reads = 0;
    QHash<HotkeyAction, QString> shortcuts { { HotkeyAction::captureArea, QStringLiteral("Meta+Shift+4") },
        { HotkeyAction::ocr, QStringLiteral("Meta+Shift+2") } };
};

TEST_F(WelcomeModelTest, StartsFromThePermissionAndTheShortcuts)
{
    // Set before the model is built, so the expectations below describe its starting state with no
    // poll running.
    granted = false;
    WelcomeModel model(sources());
    EXPECT_EQ(model.step(), 0);
    EXPECT_FALSE(model.granted());
    EXPECT_FALSE(model.asked() || model.captureDone() || model.ocrDone());
    EXPECT_EQ(model.captureShortcut(), QStringLiteral("Meta+Shift+4"));
    EXPECT_EQ(model.ocrShortcut(), QStringLiteral("Meta+Shift+2"));
}

TEST_F(WelcomeModelTest, RefreshShortcutsPicksUpChangesAndTurnedOffShortcuts)
{
    WelcomeModel model(sources());
    int changes = 0;
    QObject::connect(&model, &WelcomeModel::changed, [&] { ++changes; });
    model.refreshShortcuts();
    EXPECT_EQ(changes, 0) << "nothing changed, nothing published";
    // Both shortcuts change before one refresh, and the count of 1 below shows that they are
    // published together and not one by one.
    shortcuts.remove(HotkeyAction::captureArea);
    shortcuts[HotkeyAction::ocr] = QStringLiteral("Ctrl+Alt+T");
    model.refreshShortcuts();
    EXPECT_EQ(model.captureShortcut(), QString());
    EXPECT_EQ(model.ocrShortcut(), QStringLiteral("Ctrl+Alt+T"));
    EXPECT_EQ(changes, 1);
}

TEST_F(WelcomeModelTest, PollPublishesOnlyAChangedPermission)
{
    granted = false;
    WelcomeModel model(sources());
    int changes = 0;
    QObject::connect(&model, &WelcomeModel::changed, [&] { ++changes; });
    model.startPolling();
    // Five intervals pass with the same answer. The reads prove that the poll ran, while the
    // unchanged count proves that it stayed silent. At least five are expected, not exactly five,
    // as reads outside the poll count too.
    clock.advance(5 * WelcomeModel::pollSeconds);
    EXPECT_EQ(changes, 0);
    EXPECT_GE(reads, 5);
    granted = true;
    // A single interval is enough for the model to notice the change, and the three after it
    // publish nothing more.
    clock.advance(WelcomeModel::pollSeconds);
    EXPECT_TRUE(model.granted());
    EXPECT_EQ(changes, 1);
    clock.advance(3 * WelcomeModel::pollSeconds);
    EXPECT_EQ(changes, 1);

    // Stopped, the poll reads nothing more; started again, there is one poll, not two.
    model.stopPolling();
    const int before = reads;
    clock.advance(3 * WelcomeModel::pollSeconds);
    EXPECT_EQ(reads, before);
    model.startPolling();
    // The second start is deliberate: two polls side by side would give before + 2 after one
    // interval.
    model.startPolling();
    clock.advance(WelcomeModel::pollSeconds);
    EXPECT_EQ(reads, before + 1);
}

TEST_F(WelcomeModelTest, SettersPublishOnlyChanges)
{
    WelcomeModel model(sources());
    int changes = 0;
    QObject::connect(&model, &WelcomeModel::changed, [&] { ++changes; });
    // The step is already 0 and the text already empty, so both calls set what is there.
    model.setStep(0);
    model.setOCRResultText(QString());
    EXPECT_EQ(changes, 0);
    model.setStep(2);
    model.setCaptureDone(true);
    model.setOCRResultText(QStringLiteral("Total"));
    // Three setters with new values, one signal each.
    EXPECT_EQ(changes, 3);
}

} // namespace
