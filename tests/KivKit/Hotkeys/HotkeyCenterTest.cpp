/*
 * Tests the hotkey centre with no X server: an in-memory grabber lets a test decide which
 * combinations are refused and when a key is pressed. The fixture hands that grabber to the centre
 * and keeps a bare pointer to it. Choices go through the centre into the store as text and reach
 * the grabber in a registration pass, each action under its numeric id. A press comes back by that
 * id, waits in the main queue and then reaches the handler or the newest Escape owner, so tests
 * drain the queue before they look. The last tests check combinations and actions as plain values,
 * without a centre.
 */
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "Platform/GlobalKeyGrabber.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SystemUptime.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Grabs in memory; combinations listed in `heldElsewhere` are refused as if another program held them.
class FakeGrabber final : public GlobalKeyGrabber {
public:
    struct Grab {
        quint32 key;
        Qt::KeyboardModifiers modifiers;
    };

    // Refusals are checked in order: held by another, then unusable, then taken. The id's old grab
    // goes first, so a refused attempt leaves the id with nothing, and each attempt is noted
    // whatever comes of it.
    GrabResult grab(int id, quint32 key, Qt::KeyboardModifiers modifiers) override
    {
        ungrab(id);
        attempts.push_back(id);
        if (heldElsewhere.count({ key, modifiers.toInt() }))
            return GrabResult::heldElsewhere;
        if (unusable.count({ key, modifiers.toInt() }))
            return GrabResult::unavailable;
        grabs[id] = { key, modifiers };
        return GrabResult::taken;
    }
    void ungrab(int id) override { grabs.erase(id); }
    bool isGrabbed(int id) const override { return grabs.count(id) > 0; }
    // Looks at the other program's list only, so a combination the centre itself has grabbed does
    // not count as held elsewhere.
    bool isHeldElsewhere(quint32 key, Qt::KeyboardModifiers modifiers) override
    {
        return heldElsewhere.count({ key, modifiers.toInt() }) > 0;
    }
    // Plays a key press: passes it to the base class whether or not the id has a grab, so tests
    // can send ids that belong to nothing.
    void press(int id, double uptime) const { deliverPress(id, uptime); }

    std::map<int, Grab> grabs;
    // Ids in the order tried, refused ones included; it shows the order of a registration pass.
    std::vector<int> attempts;
    std::set<std::pair<quint32, int>> heldElsewhere;
    // Refused without anyone holding them (a key this keyboard lacks).
    std::set<std::pair<quint32, int>> unusable;
};

class HotkeyCenterTest : public ::testing::Test {
protected:
    HotkeyCenterTest()
    {
        auto owned = std::make_unique<FakeGrabber>();
        // The bare pointer is taken before the move; it stays valid as long as the centre keeps
        // the grabber it now owns.
        grabber = owned.get();
        center = std::make_unique<HotkeyCenter>(store, std::move(owned));
    }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    FakeGrabber* grabber = nullptr;
    std::unique_ptr<HotkeyCenter> center;
};

constexpr quint64 cmd = KeyCombo::command;
constexpr quint64 shift = KeyCombo::shift;
constexpr quint64 option = KeyCombo::option;
constexpr quint64 control = KeyCombo::control;

TEST_F(HotkeyCenterTest, SetComboStoresTheTextFormAndPostsOnlyTheHotkeyNotification)
{
    int hotkeyPosts = 0, settingsPosts = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivHotkeysDidChange, &context, [&](const QVariant&) { ++hotkeyPosts; });
    NotificationCenter::defaultCenter().observe(
        KivSettingsDidChange, &context, [&](const QVariant&) { ++settingsPosts; });

    center->setCombo(KeyCombo(21, cmd), HotkeyAction::captureArea);
    center->setCombo(KeyCombo(21, shift | cmd), HotkeyAction::repeatArea);
    center->setCombo(std::nullopt, HotkeyAction::search);
    TestSupport::drainMainQueue();

    // A second UserDefaults on the same file shows that the choices reached the disk.
    UserDefaults reread(store.filePath());
    EXPECT_EQ(reread.stringValue("hotkey.captureArea"), QStringLiteral("21:1048576"));
    // Key, colon, modifier bits in decimal: shift 131072 plus command 1048576 gives 1179648.
    EXPECT_EQ(reread.stringValue("hotkey.repeatArea"), QStringLiteral("21:1179648"));
    EXPECT_EQ(reread.stringValue("hotkey.search"), QStringLiteral("none"));
    EXPECT_EQ(hotkeyPosts, 3);
    EXPECT_EQ(settingsPosts, 0);
}

TEST_F(HotkeyCenterTest, StoredTextReadsAsTheDefaultUnlessWellFormed)
{
    struct Row {
        const char* stored;
        std::optional<KeyCombo> expected;
    };
    const KeyCombo ocrDefault(20, cmd);
    // Key 20 is the default, so rows with key 23 tell a value that was read from one that was
    // refused. Separators at the ends are skipped and a leading plus is accepted, but blanks and a
    // minus are not. 4294967295 is the largest 32-bit key. 18446744073709551615 has all 64 bits
    // set and is cut to the four modifiers; one more overflows and gives the default.
    const Row rows[] = {
        { "none", std::nullopt },
        { "None", ocrDefault },
        { "20", ocrDefault },
        { "20:x", ocrDefault },
        { "20:1048576:1", ocrDefault },
        { "20::1048576", ocrDefault },
        { ":23:1179648:", KeyCombo(23, shift | cmd) },
        { "20:1048577", ocrDefault },
        { "23:1179648", KeyCombo(23, shift | cmd) },
        { "+23:1179648", KeyCombo(23, shift | cmd) },
        { " 23:1179648", ocrDefault },
        { "23:1179648 ", ocrDefault },
        { "-23:1179648", ocrDefault },
        { "4294967295:1048576", KeyCombo(4294967295u, cmd) },
        { "4294967296:1048576", ocrDefault },
        { "23:18446744073709551615", KeyCombo(23, shift | control | option | cmd) },
        { "23:18446744073709551616", ocrDefault },
        { "", ocrDefault },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        ASSERT_TRUE(store.setString("hotkey.ocr", QString::fromLatin1(row.stored)));
        EXPECT_EQ(center->combo(HotkeyAction::ocr), row.expected);
        // A malformed value is never rewritten.
        EXPECT_EQ(store.stringValue("hotkey.ocr"), QString::fromLatin1(row.stored));
    }
    // A number stored in place of the text also gives the default.
    ASSERT_TRUE(store.setInteger("hotkey.ocr", 20));
    EXPECT_EQ(center->combo(HotkeyAction::ocr), ocrDefault);
}

TEST_F(HotkeyCenterTest, RegistrationPassGrabsEveryDefaultInDeclarationOrder)
{
    center->registerAll();
    // Ids run from 1 in declaration order, with one attempt for each action; nothing is stored
    // yet, so each has its default.
    const std::vector<int> ids { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    EXPECT_EQ(grabber->attempts, ids);
    EXPECT_TRUE(center->failed().isEmpty());
    for (HotkeyAction action : allCases<HotkeyAction>()) {
        SCOPED_TRACE(rawValue(action).toStdString());
        const auto& grab = grabber->grabs.at(HotkeyActions::hotkeyID(action));
        const KeyCombo expected = HotkeyActions::defaultCombo(action);
        EXPECT_EQ(grab.key, expected.keyCode);
        EXPECT_EQ(grab.modifiers, expected.qtModifiers());
        EXPECT_TRUE(center->isRegistered(action));
    }
    // System-wide, command is Super (Meta) and control is Ctrl.
    EXPECT_EQ(grabber->grabs.at(9).modifiers, Qt::MetaModifier | Qt::ControlModifier);
    EXPECT_EQ(grabber->grabs.at(4).modifiers, Qt::MetaModifier | Qt::AltModifier);
}

TEST_F(HotkeyCenterTest, TurnedOffActionIsNeitherRegisteredNorFailedNorAConflict)
{
    ASSERT_TRUE(store.setString("hotkey.ocr", "none"));
    center->registerAll();
    EXPECT_FALSE(center->isRegistered(HotkeyAction::ocr));
    EXPECT_FALSE(center->failed().contains(HotkeyAction::ocr));
    EXPECT_EQ(grabber->grabs.count(6), 0u);
    // Key 20 with command is the default of ocr, but an action that is off claims nothing.
    EXPECT_EQ(center->conflict(20, cmd, HotkeyAction::captureArea), std::nullopt);
}

TEST_F(HotkeyCenterTest, CombinationHeldElsewhereLandsInFailedAndStaysStored)
{
    // This is the default of captureScrolling, so that action alone is refused.
    grabber->heldElsewhere.insert({ 21, (Qt::MetaModifier | Qt::AltModifier).toInt() });
    center->registerAll();
    EXPECT_EQ(center->failed(), QSet<HotkeyAction> { HotkeyAction::captureScrolling });
    EXPECT_FALSE(center->isRegistered(HotkeyAction::captureScrolling));
    EXPECT_TRUE(center->isRegistered(HotkeyAction::captureArea));

    // A new choice that is free registers; the pass starts with an empty `failed`.
    center->setCombo(KeyCombo(21, option | shift | cmd), HotkeyAction::captureScrolling);
    // setCombo runs a full pass of its own; the old combination is still held, but no action asks
    // for it now.
    EXPECT_TRUE(center->failed().isEmpty());
    EXPECT_TRUE(center->isRegistered(HotkeyAction::captureScrolling));

    // A refused choice is kept all the same.
    grabber->heldElsewhere.insert({ 0, Qt::KeyboardModifiers(Qt::MetaModifier).toInt() });
    center->setCombo(KeyCombo(0, cmd), HotkeyAction::search);
    EXPECT_EQ(center->failed(), QSet<HotkeyAction> { HotkeyAction::search });
    EXPECT_EQ(center->combo(HotkeyAction::search), KeyCombo(0, cmd));
}

// Keys another program held are taken once it lets them go, on the centre's own slow timer, and
// the change is announced; a combination refused for another reason is not flagged as held, and
// nothing is retried while paused.
TEST_F(HotkeyCenterTest, HeldCombinationsAreTakenOnceFreed)
{
    int posts = 0;
    QObject context;
    NotificationCenter::defaultCenter().observe(
        KivHotkeysDidChange, &context, [&](const QVariant&) { ++posts; });
    const std::pair<quint32, int> scrolling { 21, (Qt::MetaModifier | Qt::AltModifier).toInt() };
    grabber->heldElsewhere.insert(scrolling);
    // The default of openLast, refused without a holder: it lands in `failed` but must not be
    // flagged as held.
    grabber->unusable.insert({ 29, (Qt::MetaModifier | Qt::ShiftModifier).toInt() });
    center->registerAll();
    EXPECT_EQ(
        center->failed(), (QSet<HotkeyAction> { HotkeyAction::captureScrolling, HotkeyAction::openLast }));
    EXPECT_TRUE(center->isHeldElsewhere(HotkeyAction::captureScrolling));
    EXPECT_FALSE(center->isHeldElsewhere(HotkeyAction::openLast));

    // Called by hand to test the retry without waiting for the timer.
    center->retryRefused();
    EXPECT_FALSE(center->isRegistered(HotkeyAction::captureScrolling)) << "still held";
    EXPECT_EQ(posts, 0);

    grabber->heldElsewhere.erase(scrolling);
    center->setPaused(true);
    center->retryRefused();
    // Pausing released every grab, and the retry took none back although the combination is now
    // free.
    EXPECT_TRUE(grabber->grabs.empty());
    center->setPaused(false);
    EXPECT_TRUE(center->isRegistered(HotkeyAction::captureScrolling)) << "resuming registers all";

    grabber->heldElsewhere.insert(scrolling);
    center->registerAll();
    ASSERT_TRUE(center->isHeldElsewhere(HotkeyAction::captureScrolling));
    grabber->heldElsewhere.erase(scrolling);
    // Nothing is called here: the timer must do the work. Two intervals leave room for at least
    // one full turn.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return center->isRegistered(HotkeyAction::captureScrolling); },
        std::chrono::milliseconds(HotkeyCenter::retryIntervalMs * 2)));
    EXPECT_EQ(center->failed(), QSet<HotkeyAction> { HotkeyAction::openLast });
    EXPECT_FALSE(center->isHeldElsewhere(HotkeyAction::captureScrolling));
    // One post for the whole test, in spite of two full passes, a resume and retries that changed
    // nothing.
    EXPECT_EQ(posts, 1);
}

TEST_F(HotkeyCenterTest, PausedCentreStoresButRegistersNothingUntilResumed)
{
    center->registerAll();
    center->setPaused(true);
    EXPECT_TRUE(grabber->grabs.empty());
    // Held by another program, yet not noticed while paused: the new choice is stored but not
    // tried, so `failed` stays empty until the centre resumes.
    grabber->heldElsewhere.insert({ 3, Qt::KeyboardModifiers(Qt::MetaModifier).toInt() });
    center->setCombo(KeyCombo(3, cmd), HotkeyAction::search);
    EXPECT_EQ(store.stringValue("hotkey.search"), QStringLiteral("3:1048576"));
    EXPECT_TRUE(grabber->grabs.empty());
    EXPECT_TRUE(center->failed().isEmpty());

    center->setPaused(false);
    EXPECT_EQ(grabber->grabs.size(), 10u);
    EXPECT_EQ(center->failed(), QSet<HotkeyAction> { HotkeyAction::search });
}

TEST_F(HotkeyCenterTest, ResetAllRemovesTheStoredChoices)
{
    center->setCombo(std::nullopt, HotkeyAction::captureArea);
    center->setCombo(KeyCombo(1, cmd), HotkeyAction::ocr);
    // The stored entries are removed, not overwritten with the defaults, and the pass that follows
    // grabs all eleven actions, including the one that was off.
    center->resetAll();
    EXPECT_FALSE(store.contains("hotkey.captureArea"));
    EXPECT_FALSE(store.contains("hotkey.ocr"));
    EXPECT_EQ(center->combo(HotkeyAction::captureArea), KeyCombo(21, cmd));
    EXPECT_EQ(grabber->grabs.size(), 11u);
}

TEST_F(HotkeyCenterTest, ConflictAndReservedCombinations)
{
    EXPECT_EQ(center->conflict(21, cmd, HotkeyAction::captureScrolling), HotkeyAction::captureArea);
    // The action being edited is left out of the search, so keeping its own combination is no
    // conflict.
    EXPECT_EQ(center->conflict(21, cmd, HotkeyAction::captureArea), std::nullopt);
    // Declaration order decides between two actions on the same combination.
    center->setCombo(KeyCombo(21, cmd), HotkeyAction::search);
    EXPECT_EQ(center->conflict(21, cmd, HotkeyAction::ocr), HotkeyAction::captureArea);
    EXPECT_EQ(center->conflict(21, cmd, HotkeyAction::captureArea), HotkeyAction::search);

    // Kept by the system means held by another program now; no fixed list of combinations.
    grabber->heldElsewhere.insert({ 2, Qt::KeyboardModifiers(Qt::MetaModifier).toInt() });
    grabber->heldElsewhere.insert({ 21, (Qt::MetaModifier | Qt::AltModifier).toInt() });
    center->registerAll();
    struct Row {
        const char* name;
        quint32 key;
        quint64 modifiers;
        bool reserved;
    };
    // The last row tells the centre's own grabs from foreign ones: Meta+4 is grabbed here, so it
    // is not reserved. The row above it is the default of captureScrolling, reserved because
    // somebody else holds it.
    const Row rows[] = {
        { "free, once on the other platform's list", 21, shift | cmd, false },
        { "free, Meta+Space", 49, cmd, false },
        { "held by another program", 2, cmd, true },
        { "an action's default that another program holds", 21, option | cmd, true },
        { "held by this centre itself", 21, cmd, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(center->isReserved(row.key, row.modifiers), row.reserved);
    }
}

TEST_F(HotkeyCenterTest, PressRunsTheCurrentHandlerOnALaterTurnAndRecordsUptime)
{
    std::vector<HotkeyAction> seen;
    center->registerAll();
    // Id 2 is captureFullscreen. No handler is set yet, and the press must wait in the queue for
    // the one set below.
    grabber->press(2, 1234.5);
    EXPECT_TRUE(seen.empty());
    // The handler set before the turn runs is the one that receives the press.
    center->handler = [&](HotkeyAction action) { seen.push_back(action); };
    TestSupport::drainMainQueue();
    ASSERT_EQ(seen, std::vector<HotkeyAction> { HotkeyAction::captureFullscreen });
    EXPECT_DOUBLE_EQ(center->lastPressUptime, 1234.5);
    // Returns the time and sets it back to 0, so it can be taken once per press.
    EXPECT_DOUBLE_EQ(center->takeLastPressUptime(), 1234.5);
    EXPECT_EQ(center->lastPressUptime, 0);

    const double before = SystemUptime::seconds();
    // With an uptime of 0 the centre records the current time instead.
    grabber->press(11, 0);
    // Ids 12 and 0 belong to no action: there is no handler call, and their 5 must not replace the
    // recorded time.
    grabber->press(12, 5);
    grabber->press(0, 5);
    TestSupport::drainMainQueue();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back(), HotkeyAction::search);
    EXPECT_GE(center->lastPressUptime, before);
    EXPECT_LE(center->lastPressUptime, SystemUptime::seconds());
}

TEST_F(HotkeyCenterTest, EscapeGoesToTheNewestOwnerAndIsGivenBackWithTheLastOne)
{
    QObject ownerA, ownerB;
    std::vector<std::string> calls;
    center->pushEscape(&ownerA, [&] { calls.push_back("A1"); });
    EXPECT_TRUE(grabber->isGrabbed(HotkeyCenter::escapeHotkeyID));
    EXPECT_EQ(grabber->grabs.at(HotkeyCenter::escapeHotkeyID).key, 53u);
    EXPECT_EQ(grabber->grabs.at(HotkeyCenter::escapeHotkeyID).modifiers, Qt::NoModifier);
    center->pushEscape(&ownerB, [&] { calls.push_back("B"); });
    grabber->press(HotkeyCenter::escapeHotkeyID, 1);
    TestSupport::drainMainQueue();
    // A second push by the same owner replaces its callback and makes it the newest again, so this
    // press gives A2 while B is still there. After B leaves, A2 is called once more, and the owner
    // count is 1, not 2.
    center->pushEscape(&ownerA, [&] { calls.push_back("A2"); });
    grabber->press(HotkeyCenter::escapeHotkeyID, 1);
    TestSupport::drainMainQueue();
    center->popEscape(&ownerB);
    grabber->press(HotkeyCenter::escapeHotkeyID, 1);
    TestSupport::drainMainQueue();
    EXPECT_EQ(calls, (std::vector<std::string> { "B", "A2", "A2" }));
    EXPECT_EQ(center->escapeOwnerCount(), 1);
    EXPECT_TRUE(center->isEscapeTaken());

    // Pausing the action shortcuts leaves Escape alone.
    center->setPaused(true);
    EXPECT_TRUE(grabber->isGrabbed(HotkeyCenter::escapeHotkeyID));
    // The last owner leaving frees the key, even while the centre is paused.
    center->popEscape(&ownerA);
    EXPECT_FALSE(grabber->isGrabbed(HotkeyCenter::escapeHotkeyID));
    EXPECT_FALSE(center->isEscapeTaken());
    // A press of Escape with nobody left is only logged; it changes nothing.
    grabber->press(HotkeyCenter::escapeHotkeyID, 1);
    TestSupport::drainMainQueue();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(HotkeyCenterTest, OwnerThatGoesAwayGivesEscapeBack)
{
    auto owner = std::make_unique<QObject>();
    QObject survivor;
    int survivorCalls = 0;
    center->pushEscape(&survivor, [&] { ++survivorCalls; });
    // This is the newest owner, so it would get the press if its destruction did not remove it.
    center->pushEscape(owner.get(), [] { FAIL() << "a destroyed owner received Escape"; });
    owner.reset();
    EXPECT_EQ(center->escapeOwnerCount(), 1);
    grabber->press(HotkeyCenter::escapeHotkeyID, 1);
    TestSupport::drainMainQueue();
    EXPECT_EQ(survivorCalls, 1);

    auto last = std::make_unique<QObject>();
    // Popping the survivor empties the list, so the next owner is the sole one and its destruction
    // must release the grab.
    center->popEscape(&survivor);
    center->pushEscape(last.get(), [] {});
    last.reset();
    EXPECT_FALSE(grabber->isGrabbed(HotkeyCenter::escapeHotkeyID));
    EXPECT_FALSE(center->isEscapeTaken());
}

TEST_F(HotkeyCenterTest, RefusedEscapeIsTriedAgainOnTheNextPush)
{
    grabber->heldElsewhere.insert({ 53, 0 });
    QObject ownerA, ownerB;
    // The push goes through though the key is refused; the next push, even by another owner, tries
    // the grab again.
    center->pushEscape(&ownerA, [] {});
    EXPECT_FALSE(center->isEscapeTaken());
    grabber->heldElsewhere.clear();
    center->pushEscape(&ownerB, [] {});
    EXPECT_TRUE(center->isEscapeTaken());
}

TEST(KeyComboTest, ConstructionKeepsOnlyTheFourModifierBits)
{
    // Of the four bits given, only 0x100000, command, is one the type keeps.
    const KeyCombo combo(20, 0x100000 | 0x1 | 0x10000 | 0x800000);
    EXPECT_EQ(combo.modifiers, cmd);
    EXPECT_EQ(combo, KeyCombo(20, cmd));
    EXPECT_NE(KeyCombo(20, cmd), KeyCombo(21, cmd));
    // Equal keys with different modifiers: the hash has to take in both parts.
    EXPECT_NE(qHash(KeyCombo(20, cmd)), qHash(KeyCombo(20, shift | cmd)));
}

TEST(KeyComboTest, ModifierLayoutsAndDisplayText)
{
    struct Row {
        quint32 key;
        quint64 modifiers;
        quint32 carbon;
        const char* display;
    };
    // The carbon bits add up: control 0x1000, option 0x800, shift 0x200 and command 0x100 make
    // 0x1B00 in the F12 row. The text has the fixed order Meta, Ctrl, Alt, Shift, whatever order
    // the bits are written in here.
    const Row rows[] = {
        { 49, control | shift | cmd, 0x1300, "Meta+Ctrl+Shift+Space" },
        { 36, 0, 0, "Return" },
        { 53, option, 0x800, "Alt+Esc" },
        { 51, cmd, 0x100, "Meta+Backspace" },
        { 96, shift, 0x200, "Shift+F5" },
        { 111, control | option | shift | cmd, 0x1B00, "Meta+Ctrl+Alt+Shift+F12" },
        { 126, 0, 0, "Up" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.display);
        const KeyCombo combo(row.key, row.modifiers);
        EXPECT_EQ(combo.carbonModifiers(), row.carbon);
        EXPECT_EQ(combo.displayString(), QString::fromUtf8(row.display));
    }
    // Keys named by the keyboard layout need an X server; without one the name is "?".
    EXPECT_EQ(KeyCombo::keyName(21), QStringLiteral("?"));
    EXPECT_EQ(KeyCombo(21, cmd).displayString(), QStringLiteral("Meta+?"));
}

TEST(KeyComboTest, JsonFormRoundTripsAndRefusesWhatIsNoUnsignedNumber)
{
    const KeyCombo combo(21, shift | cmd);
    EXPECT_EQ(QJsonDocument(combo.toJson()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"keyCode":21,"modifiers":1179648})"));
    EXPECT_EQ(KeyCombo::fromJson(combo.toJson()), combo);
    // In turn: a missing field, a negative key, a fraction, a number given as text, a key of 2^32,
    // which is one too many for 32 bits, and an array in place of an object.
    const char* refused[] = {
        R"({"keyCode":21})",
        R"({"keyCode":-1,"modifiers":0})",
        R"({"keyCode":2.5,"modifiers":0})",
        R"({"keyCode":"21","modifiers":0})",
        R"({"keyCode":4294967296,"modifiers":0})",
        R"([21,0])",
    };
    for (const char* json : refused) {
        SCOPED_TRACE(json);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonValue value
            = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        EXPECT_EQ(KeyCombo::fromJson(value), std::nullopt);
    }
}

TEST(HotkeyActionTest, IdsDefaultsAndTitles)
{
    EXPECT_EQ(HotkeyActions::hotkeyID(HotkeyAction::captureArea), 1);
    EXPECT_EQ(HotkeyActions::hotkeyID(HotkeyAction::search), 11);
    EXPECT_EQ(HotkeyActions::fromHotkeyID(6), HotkeyAction::ocr);
    // Ids end at 11, so 12 has no action.
    EXPECT_EQ(HotkeyActions::fromHotkeyID(12), std::nullopt);
    EXPECT_EQ(fromRaw<HotkeyAction>(u"openLast"), HotkeyAction::openLast);
    EXPECT_EQ(fromRaw<HotkeyAction>(u"OpenLast"), std::nullopt);
    EXPECT_EQ(HotkeyActions::defaultCombo(HotkeyAction::colorPicker), KeyCombo(8, control | cmd));
    EXPECT_EQ(HotkeyActions::defaultCombo(HotkeyAction::openLast), KeyCombo(29, shift | cmd));

    // The language is shared by the process; a title follows the one set at the time of the call,
    // and the test ends with English set.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(HotkeyActions::title(HotkeyAction::search), QStringLiteral("Tìm ảnh theo chữ…"));
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(HotkeyActions::title(HotkeyAction::search), QStringLiteral("Find shots by text…"));
}

} // namespace
