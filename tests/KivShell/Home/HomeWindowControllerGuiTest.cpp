/*
 * Drives a real Home window through its controller and checks what the user would see or trigger:
 * captures that wait until Home has closed, tabs, tips, shortcut recording, empty states, colours
 * and live updates. The fixture replaces the shared startCapture hook with one that notes the mode
 * and whether Home was visible, and gives Home a ManualClock and its own lists. A typical test
 * calls make(), then show(), then clock.runDue() to let the deferred list loading happen. Changes
 * to shared settings arrive through the main queue, so tests drain it before looking. Those
 * settings outlive a test and are put back by hand.
 */
#include "KivShell/Home/HomeWindowController.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/KivToggle.h"
#include "KivShell/Home/HomeCaptureTile.h"
#include "KivShell/Home/HomeCards.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeRecentBlock.h"
#include "KivShell/Home/HomeView.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts the paint events delivered to the object it is installed on. Child widgets receive their
// own paint events, which are not counted unless the filter is installed on them too. The base
// class result is returned, so painting goes on as usual.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class HomeWindowControllerGuiTest : public ::testing::Test {
protected:
    HomeWindowControllerGuiTest()
        : defaults(folder.filePath(QStringLiteral("defaults.json")))
    {
        // The hook belongs to a process-wide object, so the previous one is kept and put back in
        // the destructor; otherwise later tests would call into a destroyed fixture.
        savedStart = Kiv::shared().startCapture;
        Kiv::shared().startCapture = [this](CaptureMode mode, std::optional<ThenAction> then) {
            started.append(mode);
            // Taken at the moment of the call, because looking at the window afterwards could not
            // show whether Home was still up when the capture began.
            startedWhileHomeVisible = controller && controller->isVisible();
            EXPECT_EQ(then, std::nullopt);
        };
    }
    ~HomeWindowControllerGuiTest() override
    {
        // Home goes first, while the replacement hook is still installed and the clock and
        // defaults it was given still exist.
        controller.reset();
        Kiv::shared().startCapture = savedStart;
    }

    // Builds a Home without showing it and replaces the one held before. Tests that need another
    // permission pass it here, and it is captured by value because the lambda outlives this call.
    void make(bool granted = true)
    {
        HomeModel::Sources s;
        s.granted = [granted] { return granted; };
        s.launchAtLogin = [] { return false; };
        s.recentHistory = [this] { return history; };
        s.recentTexts = [this] { return texts; };
        s.copyRecentText = [](const QUuid&) {};
        s.defaults = &defaults;
        s.clock = &clock;
        HomeWindowController::Options options;
        options.model = std::make_unique<HomeModel>(s);
        options.clock = &clock;
        // These hooks stand in for the shortcut recorder with two plain members. A test can
        // therefore read what Home asked for, or set a recording or message itself. Starting a
        // recording drops the earlier message, so an old refusal does not cover the new prompt.
        options.editing.recording = [this] { return recording; };
        options.editing.message = [this] { return message; };
        options.editing.start = [this](HotkeyAction action) {
            recording = action;
            message.reset();
        };
        options.editing.stop = [this] { recording.reset(); };
        options.editing.clearMessage = [this] { message.reset(); };
        controller = std::make_unique<HomeWindowController>(std::move(options));
    }

    // Asks the view anew on each call. Pointers from an earlier call should not be relied on after
    // something that may rebuild the tiles.
    QList<HomeCaptureTile*> tiles() const
    {
        QList<HomeCaptureTile*> list;
        for (QWidget* widget : controller->view()->captureTiles()->tiles())
            list.append(static_cast<HomeCaptureTile*>(widget));
        return list;
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    ManualClock clock;
    QList<HistoryEntry> history;
    QList<RecentTextItem> texts;
    std::optional<HotkeyAction> recording;
    std::optional<HomeShortcutEditing::Message> message;
    std::unique_ptr<HomeWindowController> controller;
    decltype(Kiv::startCapture) savedStart;
    QList<CaptureMode> started;
    bool startedWhileHomeVisible = false;
};

TEST_F(HomeWindowControllerGuiTest, AnActionStartedFromHomeRunsOnlyAfterHomeIsGone)
{
    make();
    controller->show();
    ASSERT_TRUE(controller->isVisible());
    const QList<HomeCaptureTile*> shown = tiles();
    // An assertion that stops the test, since the next step indexes the fourth tile.
    ASSERT_EQ(shown.size(), 4);
    shown[3]->runPart()->click(); // Full screen
    EXPECT_FALSE(controller->isVisible());
    // The two steps bracket the wait after closing: nothing has run at 0.11 s, and the capture has
    // run by 0.13 s.
    clock.advance(0.11);
    EXPECT_TRUE(started.isEmpty());
    clock.advance(0.02);
    EXPECT_EQ(started, QList<CaptureMode> { CaptureMode::fullscreen });
    EXPECT_FALSE(startedWhileHomeVisible);
}

TEST_F(HomeWindowControllerGuiTest, ShowPicksTheTabRotatesTheTipAndFillsTheListsAfterOneTurn)
{
    history = { [] {
        HistoryEntry entry;
        entry.id = QStringLiteral("s1");
        entry.thumbnailURL = QStringLiteral("/nowhere.jpg");
        entry.date = QDateTime::fromSecsSinceEpoch(100);
        return entry;
    }() };
    make();
    controller->show();
    // The window appears before its lists are loaded. The load is queued on the clock, and
    // runDue() performs it without any time having to pass.
    EXPECT_TRUE(controller->model().shots().isEmpty());
    clock.runDue();
    EXPECT_EQ(controller->model().shots().size(), 1);
    const QString firstTip = controller->model().tip().id;

    controller->show(QStringLiteral("text"));
    EXPECT_EQ(controller->model().tab(), HomeModel::Tab::text);
    EXPECT_NE(controller->model().tip().id, firstTip);
    // A name that is not recognised changes neither the current tab nor the stored one, so both
    // stay on text from the call before.
    controller->show(QStringLiteral("Shots")); // case matters
    EXPECT_EQ(controller->model().tab(), HomeModel::Tab::text);
    EXPECT_EQ(defaults.stringValue(HomeModel::tabKey), QStringLiteral("text"));
}

TEST_F(HomeWindowControllerGuiTest, EscapeClosesHomeAndReopeningKeepsTheTabWithAnEmptyFilter)
{
    make();
    controller->show(QStringLiteral("text"));
    clock.runDue();
    controller->model().setQuery(QStringLiteral("abc"));
    // A recording and a message are set up by hand to show that closing Home ends both, and that
    // Escape closes the window even while a shortcut is being recorded.
    recording = HotkeyAction::ocr;
    message = HomeShortcutEditing::Message { HotkeyAction::ocr, QStringLiteral("refused"), true };
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(controller->window(), &escape);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(recording, std::nullopt);
    EXPECT_EQ(message, std::nullopt);
    // Without a tab name the last tab is kept, but the filter abc must not come back.
    controller->show();
    EXPECT_EQ(controller->model().tab(), HomeModel::Tab::text);
    EXPECT_TRUE(controller->view()->recentBlock()->searchField()->text().isEmpty());
}

TEST_F(HomeWindowControllerGuiTest, TilesFollowPermissionAndRecording)
{
    // Without permission a tile's run part is disabled while its key part stays usable, so
    // shortcuts can be set before access is granted.
    make(false);
    controller->show();
    QList<HomeCaptureTile*> shown = tiles();
    QStringList titles;
    for (HomeCaptureTile* tile : shown) {
        titles.append(tile->state().title);
        EXPECT_FALSE(tile->runPart()->isEnabled());
        EXPECT_TRUE(tile->keyPart()->isEnabled());
    }
    EXPECT_EQ(titles, (QStringList { "Capture area", "Grab text", "Window", "Full screen" }));
    EXPECT_EQ(
        controller->view()->captureTiles()->hintText(), QStringLiteral("Click a shortcut to change it"));

    shown[0]->keyPart()->click();
    EXPECT_EQ(recording, HotkeyAction::captureArea);
    // The tiles are fetched again so that the checks read the state after the click.
    shown = tiles();
    EXPECT_EQ(HomeCaptureTile::keyLabel(shown[0]->state()), QStringLiteral("Type keys…"));
    EXPECT_FALSE(shown[2]->state().recording);
    EXPECT_EQ(controller->view()->captureTiles()->hintText(),
        QStringLiteral("Press the new shortcut · Esc cancels · Delete turns it off"));

    // One recording exists at a time: clicking another tile's key part moves it there, and
    // clicking the tile that is recording stops it.
    shown[2]->keyPart()->click(); // moves the recording to Window
    EXPECT_EQ(recording, HotkeyAction::captureWindow);
    tiles()[2]->keyPart()->click(); // the recording tile again stops it
    EXPECT_EQ(recording, std::nullopt);

    message = HomeShortcutEditing::Message { HotkeyAction::captureArea, QStringLiteral("Needs a modifier"),
        true };
    // Writing the member tells Home nothing, so the tiles are refreshed by hand. The message then
    // takes the place of the usual hint.
    controller->view()->captureTiles()->refresh();
    EXPECT_EQ(controller->view()->captureTiles()->hintText(), QStringLiteral("Needs a modifier"));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(HomeWindowControllerGuiTest, TipsTryItThroughHomeOrAtOnce)
{
    bool searched = false;
    bool searchedWhileHomeVisible = false;
    // This tip starts a capture, so it has to go through closeThenRun and wait for Home to
    // disappear. The search tip below runs at once with Home still open.
    HomeTip scroll { QStringLiteral("scroll"), {}, {}, HotkeyAction::captureScrolling, {},
        [this] { Kiv::shared().startCapture(CaptureMode::scrolling, std::nullopt); } };
    make();
    HomeTip search { QStringLiteral("search"), {}, {}, HotkeyAction::search, {}, [&] {
                        searched = true;
                        searchedWhileHomeVisible = controller->isVisible();
                    } };
    controller->show();
    const auto closeThenRun
        = [this](std::function<void()> action) { controller->closeThenRun(std::move(action)); };
    HomeTipCard::runTip(search, closeThenRun);
    EXPECT_TRUE(searched);
    EXPECT_TRUE(searchedWhileHomeVisible);
    HomeTipCard::runTip(scroll, closeThenRun);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(started.isEmpty());
    clock.advance(0.12);
    EXPECT_EQ(started, QList<CaptureMode> { CaptureMode::scrolling });
    // The tip has just an id and no action to run. The clock is moved well past the closing delay,
    // so a capture queued by mistake would show up in the count.
    HomeTipCard::runTip(HomeTip { QStringLiteral("table") }, closeThenRun); // no action: nothing
    clock.advance(1);
    EXPECT_EQ(started.size(), 1);
}

TEST_F(HomeWindowControllerGuiTest, RecentBlockEmptyStatesNameTheShortcut)
{
    // One text and no shots, so the same Home can show a filled tab, a filter without matches and
    // an empty tab in turn.
    texts = { { QUuid::createUuid(), QDateTime::currentDateTime(), QStringLiteral("hello"),
        QStringLiteral("qr"), {} } };
    make();
    controller->show(QStringLiteral("text"));
    clock.runDue();
    HomeRecentBlock* recent = controller->view()->recentBlock();
    EXPECT_TRUE(recent->emptyMessage().isEmpty());
    controller->model().setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(recent->emptyMessage(), QStringLiteral("Nothing matches."));
    // The placeholder counts the texts available, not the matches: it says 1 although the filter
    // finds none.
    EXPECT_EQ(recent->searchField()->placeholderText(), QStringLiteral("Search 1 text"));
    controller->model().setTab(HomeModel::Tab::shots);
    // Only the beginning is compared, because the rest names the shortcut that is currently set.
    EXPECT_TRUE(recent->emptyMessage().startsWith(QStringLiteral("No shots yet. Press ")));
    EXPECT_EQ(HomeRecentBlock::noShotsText(QString()), QStringLiteral("No shots yet. Press  to take one."));
}

// The colours a Home's labels and dividers show (each once; a rotated tip may show more labels).
QList<QRgb> shownColours(QWidget* view)
{
    QList<QRgb> colours;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(view))
            continue;
        // Labels give their text colour. Dividers have no type of their own here and are
        // recognised by a maximum height of 1 and a filled background.
        if (auto* label = qobject_cast<QLabel*>(widget))
            colours << label->palette().color(label->foregroundRole()).rgba();
        else if (widget->maximumHeight() == 1 && widget->autoFillBackground())
            colours << widget->palette().color(widget->backgroundRole()).rgba();
    }
    // std::unique removes only neighbouring duplicates, so equal colours have to be brought
    // together first. Sorting also makes two Homes comparable whatever the order of their widgets.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

// "Window appearance" changed while Home is open: its titles, header, cards, "Recent" and its
// dividers take the new scheme's colours at once, the same as a Home built in that scheme.
TEST_F(HomeWindowControllerGuiTest, ColoursAfterAnAppearanceChangeEqualAFreshHomes)
{
    struct Row {
        const char* name;
        EditorAppearance from;
        EditorAppearance to;
    };
    const Row rows[] = {
        { "light to dark", EditorAppearance::light, EditorAppearance::dark },
        { "dark to light", EditorAppearance::dark, EditorAppearance::light },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings::shared().setEditorAppearance(row.from);
        make();
        controller->show();
        clock.runDue();
        TestSupport::drainMainQueue();
        const QList<QRgb> before = shownColours(controller->view());
        AppSettings::shared().setEditorAppearance(row.to);
        TestSupport::drainMainQueue();
        const QList<QRgb> changed = shownColours(controller->view());

        // The changed Home is moved out and kept alive, because make() would otherwise destroy it
        // when it assigns the new controller.
        std::unique_ptr<HomeWindowController> first = std::move(controller);
        make();
        controller->show();
        clock.runDue();
        TestSupport::drainMainQueue();
        const QList<QRgb> fresh = shownColours(controller->view());
        // Guards the next check: if both schemes gave the same colours, a Home that ignored the
        // change would pass.
        EXPECT_NE(before, fresh);
        EXPECT_EQ(changed, fresh);
        // Both windows are gone before the next row switches the appearance, so no earlier Home
        // reacts to it.
        controller.reset();
        first.reset();
    }
    AppSettings::shared().setEditorAppearance(EditorAppearance::light);
}

// The status rows follow what changed elsewhere while Home is open: open at login switched from
// the status menu, and the shortcut named in the empty recent block.
TEST_F(HomeWindowControllerGuiTest, StatusFollowsChangesMadeElsewhere)
{
    // The sources are written out here because make() fixes open at login to off, and this test
    // has to switch it while Home is open.
    bool loginOn = false;
    HomeModel::Sources s;
    s.granted = [] { return true; };
    s.launchAtLogin = [&loginOn] { return loginOn; };
    s.recentHistory = [] { return QList<HistoryEntry>(); };
    s.recentTexts = [] { return QList<RecentTextItem>(); };
    s.copyRecentText = [](const QUuid&) {};
    s.defaults = &defaults;
    s.clock = &clock;
    HomeWindowController::Options options;
    options.model = std::make_unique<HomeModel>(s);
    options.clock = &clock;
    controller = std::make_unique<HomeWindowController>(std::move(options));
    controller->show();
    clock.runDue();
    // Looks the switch up on each call, since an update may replace the status rows. It takes the
    // first visible toggle other than homeShowSwitch, and gives null when there is none, which the
    // assertions catch before it is used.
    const auto loginSwitch = [this] {
        for (KivToggle* toggle : controller->view()->findChildren<KivToggle*>())
            if (toggle->objectName() != QStringLiteral("homeShowSwitch")
                && toggle->isVisibleTo(controller->view()))
                return toggle;
        return static_cast<KivToggle*>(nullptr);
    };
    ASSERT_TRUE(loginSwitch());
    EXPECT_FALSE(loginSwitch()->isChecked());
    // Both steps are needed: the model reads its state from loginOn, while the settings write is
    // what tells Home to look again.
    loginOn = true;
    AppSettings::shared().setLaunchAtLogin(true); // what the status menu's row writes
    TestSupport::drainMainQueue();
    ASSERT_TRUE(loginSwitch());
    EXPECT_TRUE(loginSwitch()->isChecked());
    // A position of 1.0 means the knob is already at its end, not partway through a slide.
    EXPECT_EQ(loginSwitch()->knobPosition(), 1.0);
    AppSettings::shared().setLaunchAtLogin(false);

    // The empty block names the area shortcut as it is now.
    HomeRecentBlock* recent = controller->view()->recentBlock();
    // The combination may be absent, so the optional itself is kept and handed back at the end,
    // which restores an unset shortcut too.
    const std::optional<KeyCombo> saved = HotkeyCenter::shared().combo(HotkeyAction::captureArea);
    const KeyCombo other(0x15 /* 4 */, KeyCombo::command | KeyCombo::shift);
    HotkeyCenter::shared().setCombo(other, HotkeyAction::captureArea);
    TestSupport::drainMainQueue();
    EXPECT_TRUE(recent->emptyMessage().contains(other.displayString()))
        << recent->emptyMessage().toStdString();
    HotkeyCenter::shared().setCombo(saved, HotkeyAction::captureArea);
}

} // namespace

// Home follows only the settings it shows: a key it does not show (the editor's first hint, written
// as an editor opens) rebuilds and repaints nothing, a shown one still updates the status rows.
TEST_F(HomeWindowControllerGuiTest, OnlySettingsHomeShowsRebuildOrRepaintIt)
{
    AppSettings& settings = AppSettings::shared();
    const bool savedHint = settings.seenEditorEscHint();
    const AfterCapture savedAfter = settings.afterCapture();
    make();
    controller->show();
    clock.runDue();
    TestSupport::drainMainQueue();
    // Collects the text of hidden labels as well, so finding a line here shows that it was
    // updated, not that it is visible.
    const auto shownLines = [this] {
        QStringList lines;
        for (QLabel* label : controller->view()->findChildren<QLabel*>())
            lines << label->text();
        return lines;
    };
    struct Row {
        const char* name;
        std::function<void()> write;
        bool shown;
    };
    // The rows write a value that differs from the current one, whatever was stored before.
    // Writing the same value again might announce no change, and the checks would then prove
    // nothing.
    const Row rows[] = {
        { "editor hint", [&] { settings.setSeenEditorEscHint(!settings.seenEditorEscHint()); }, false },
        { "escape behaviour",
            [&] {
                settings.setEscBehavior(settings.escBehavior() == EscBehavior::copyAndClose
                        ? EscBehavior::close
                        : EscBehavior::copyAndClose);
            },
            false },
        { "after capture",
            [&] {
                settings.setAfterCapture(
                    settings.afterCapture() == AfterCapture::copy ? AfterCapture::save : AfterCapture::copy);
            },
            true },
    };
    const EscBehavior savedEsc = settings.escBehavior();
    // Qt removes a filter when the filter object is destroyed, so this local can go before the
    // view, which lives until the fixture is torn down.
    PaintCounter paints;
    controller->view()->installEventFilter(&paints);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Widget addresses are kept to detect a rebuild: the same pointers afterwards mean that
        // the tiles were left in place.
        HomeCaptureTiles* tilesBefore = controller->view()->captureTiles();
        const QList<HomeCaptureTile*> tileWidgets = tiles();
        // Reset for each row, so paints caused by an earlier setting are not charged to this one.
        paints.count = 0;
        row.write();
        TestSupport::drainMainQueue();
        if (!row.shown) {
            EXPECT_EQ(controller->view()->captureTiles(), tilesBefore);
            EXPECT_EQ(tiles(), tileWidgets);
            EXPECT_EQ(paints.count, 0) << "repainted for a key it does not show";
        } else
            EXPECT_TRUE(shownLines().contains(HomeView::afterCaptureLine(settings)))
                << shownLines().join(QLatin1Char('|')).toStdString();
    }
    settings.setSeenEditorEscHint(savedHint);
    settings.setEscBehavior(savedEsc);
    settings.setAfterCapture(savedAfter);
}
