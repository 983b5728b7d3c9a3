/*
 * Checks the status menu as plain data, without showing a widget: the controller builds Menu
 * values made of rows, and the tests compare their titles, sizes, keys and marks or call a row's
 * action directly. The first fixture answers the controller's questions from its own fields and
 * turns the commands into lines in calls, so a test sets fields, builds a model and reads both.
 * Answers are taken while a model is built, so a field changed later needs a new model. Language,
 * timer setting and the Kiv hooks are shared by the process and are set again before each test of
 * that fixture. The last two tests cover the wording of ages and a today count that comes from a
 * real history store.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Support/ShellIcons.h"
#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <map>

namespace {

using Row = StatusMenuController::Row;
using Menu = StatusMenuController::Menu;

// The status menu's surroundings: settable answers, and every command it sends written down.
class StatusMenuTest : public ::testing::Test {
protected:
    // Wires the services and the shared hooks before a test asks for a model. The lambdas read the
    // fields at the moment they are called, so a test sets its fields after this and needs no new
    // wiring.
    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        // The setting lives in a shared object and some tests change it, so each test starts again
        // from 3 seconds.
        AppSettings::shared().setTimerSeconds(3);
        auto& s = controller.services;
        s.screenCaptureGranted = [this] { return granted; };
        s.availableUpdate = [this] { return update; };
        s.openDownload = [this] { calls << QStringLiteral("openDownload"); };
        s.showPermissionStep = [this] { calls << QStringLiteral("permissionStep"); };
        // An action missing from the map and an action stored with an empty value both end up as
        // no shortcut.
        s.combo = [this](HotkeyAction action) -> std::optional<KeyCombo> {
            const auto found = combos.find(action);
            return found == combos.end() ? std::nullopt : found->second;
        };
        s.recentHistory = [this] { return history; };
        s.todayCount = [this] { return today; };
        // Reachability is decided by id alone, so the paths made by entry need not exist on disk.
        s.resolveFile = [this](const HistoryEntry& entry) { return reachable.contains(entry.id); };
        s.openHistoryEntry = [this](const HistoryEntry& entry) {
            calls << QStringLiteral("open ") + entry.id;
            return true;
        };
        s.launchAtLoginEnabled = [this] { return loginEnabled; };
        // The answer repeats the wish, as if the system had accepted it. The flag is written as a
        // number, so switching on gives "launchAtLogin 1".
        s.setLaunchAtLogin = [this](bool on) {
            calls << QStringLiteral("launchAtLogin %1").arg(on);
            return on;
        };
        // The dash marks a call without a tab, so "home -" and "home text" tell the two ways to
        // Home apart.
        s.showHome
            = [this](std::optional<QString> tab) { calls << QStringLiteral("home ") + tab.value_or("-"); };
        s.showSearch = [this](std::optional<QString> query) {
            calls << QStringLiteral("search ") + query.value_or("-");
        };
        s.showUploads = [this] { calls << QStringLiteral("uploads"); };
        s.showSettings = [this](std::optional<QString> page) {
            calls << QStringLiteral("settings ") + page.value_or("-");
        };
        s.quit = [this] { calls << QStringLiteral("quit"); };
        s.mainScreenScale = [] { return std::optional<double>(2.0); };

        Kiv& hub = Kiv::shared();
        // A follow-up action would add " then" to the line. Expected lines without it therefore
        // also show that the row passed none.
        hub.startCapture = [this](CaptureMode mode, std::optional<ThenAction> then) {
            calls << QStringLiteral("capture ") + rawValue(mode)
                    + (then ? QStringLiteral(" then") : QString());
        };
        // Writes down the requested seconds and the stored setting as it is at the moment of the
        // call, which makes the order of storing and starting visible.
        hub.startTimedCapture = [this](int seconds, std::optional<ThenAction>) {
            calls << QStringLiteral("timed %1 stored %2")
                         .arg(seconds)
                         .arg(AppSettings::shared().timerSeconds());
        };
        hub.startOCR = [this](OCRCaptureMode mode) { calls << QStringLiteral("ocr ") + rawValue(mode); };
        hub.startScreenColorPicker = [this] { calls << QStringLiteral("colorPicker"); };
        hub.openClipboardImage = [this] { calls << QStringLiteral("clipboard"); };
        hub.toggleStepsRecording = [this] { calls << QStringLiteral("steps"); };
        hub.showSharedLinks = [this] { calls << QStringLiteral("sharedLinks"); };
        hub.recentTexts = [this] { return texts; };
        // The id is written out so that a test can tell which of several texts was copied.
        hub.copyRecentText = [this](const QUuid& id) { calls << QStringLiteral("copy ") + id.toString(); };
        hub.openFile = [this](const QString& file) { calls << QStringLiteral("openFile ") + file; };
        hub.openEditor = [this](const ShotPtr& shot) { shots << shot; };
    }
    void TearDown() override { Lang::shared().setCurrent(AppLanguage::en); }

    // Makes a history entry with a file path and, on request, a thumbnail path. Without one
    // thumbnailURL stays empty, and that is what keeps an entry out of the strip.
    static HistoryEntry entry(const QString& id, bool thumbnail)
    {
        HistoryEntry e;
        e.id = id;
        e.fileURL = QStringLiteral("/shots/") + id + QStringLiteral(".png");
        if (thumbnail)
            e.thumbnailURL = QStringLiteral("/thumbs/") + id + QStringLiteral(".png");
        e.date = QDateTime::currentDateTimeUtc();
        return e;
    }

    // One line per row: the title, "—" for a separator, "[…]" for the header, caption and strip.
    static QStringList outline(const Menu& menu)
    {
        // The lines keep the order of the rows, so an index in this list is also an index in
        // menu.rows.
        QStringList lines;
        for (const Row& row : menu.rows) {
            switch (row.kind) {
            case Row::Kind::header:
                lines << QStringLiteral("[") + row.title + QStringLiteral("]");
                break;
            case Row::Kind::separator:
                lines << QStringLiteral("—");
                break;
            case Row::Kind::caption:
                lines << QStringLiteral("[caption ") + row.title + QStringLiteral("]");
                break;
            case Row::Kind::strip:
                lines << QStringLiteral("[strip]");
                break;
            // Command rows come here and show their bare title.
            default:
                lines << row.title;
                break;
            }
        }
        return lines;
    }

    // Returns the first row with that title, or null. The pointer leads into menu.rows, so the
    // menu has to outlive it; with a temporary menu it may be used within the same statement only.
    static const Row* find(const Menu& menu, const QString& title)
    {
        for (const Row& row : menu.rows) {
            if (row.title == title)
                return &row;
        }
        return nullptr;
    }

    StatusMenuController controller;
    // The defaults describe the plain case: permission granted, no update, no history, no texts
    // and no shots today.
    bool granted = true;
    std::optional<QString> update;
    // The value is optional as well, so a test can tell a shortcut that was turned off from one
    // that was never set.
    std::map<HotkeyAction, std::optional<KeyCombo>> combos;
    QList<HistoryEntry> history;
    QSet<QString> reachable;
    int today = 0;
    bool loginEnabled = false;
    QList<RecentTextItem> texts;
    QStringList calls;
    QList<ShotPtr> shots;
};

// The order of precedence is proved by rows in which several states hold at once, since rows with
// a single state would pass in any order.
TEST_F(StatusMenuTest, StatusLineFollowsCountdownThenBusyThenPermissionThenTodaysShots)
{
    struct Case {
        const char* name;
        AppLanguage language;
        std::optional<int> countdown;
        bool active;
        bool granted;
        int today;
        const char* expected;
        KivMood mood;
    };
    // In "countdown wins over permission" the activity flag is set and the permission missing, yet
    // 10 gives "Capturing in 10…". In "busy" the permission is missing too, and "Working…" still
    // comes first. Missing permission changes the text but leaves the mood at ready. English needs
    // a singular for 1, while Vietnamese uses one form for 0 and 1.
    const Case cases[] = {
        { "countdown", AppLanguage::en, 3, false, true, 0, "Capturing in 3…", KivMood::capturing },
        { "countdown vi", AppLanguage::vi, 3, true, true, 0, "Chụp sau 3 giây…", KivMood::capturing },
        { "countdown wins over permission", AppLanguage::en, 10, true, false, 0, "Capturing in 10…",
            KivMood::capturing },
        { "busy", AppLanguage::en, std::nullopt, true, false, 4, "Working…", KivMood::capturing },
        { "busy vi", AppLanguage::vi, std::nullopt, true, true, 4, "Đang chụp…", KivMood::capturing },
        { "no permission", AppLanguage::en, std::nullopt, false, false, 4, "Screen capture permission needed",
            KivMood::ready },
        { "no permission vi", AppLanguage::vi, std::nullopt, false, false, 4, "Cần quyền chụp màn hình",
            KivMood::ready },
        { "none today", AppLanguage::en, std::nullopt, false, true, 0, "Ready · 0 shots today",
            KivMood::ready },
        { "one today", AppLanguage::en, std::nullopt, false, true, 1, "Ready · 1 shot today",
            KivMood::ready },
        { "two today", AppLanguage::en, std::nullopt, false, true, 2, "Ready · 2 shots today",
            KivMood::ready },
        { "vi has one form", AppLanguage::vi, std::nullopt, false, true, 1, "Sẵn sàng · 1 ảnh hôm nay",
            KivMood::ready },
        { "vi none", AppLanguage::vi, std::nullopt, false, true, 0, "Sẵn sàng · 0 ảnh hôm nay",
            KivMood::ready },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The language is set before the state, so the texts asked for below are all in the
        // language of the case.
        Lang::shared().setCurrent(c.language);
        controller.setState(c.active, c.countdown);
        granted = c.granted;
        today = c.today;
        // The line is checked on its own and again as the title of the model's first row, since
        // the icon and the menu must not say different things.
        EXPECT_EQ(controller.statusLine(), QString::fromUtf8(c.expected));
        EXPECT_EQ(controller.headerMood(), c.mood);
        const Menu menu = controller.statusMenuModel();
        ASSERT_FALSE(menu.rows.isEmpty());
        EXPECT_EQ(menu.rows.first().kind, Row::Kind::header);
        EXPECT_EQ(menu.rows.first().title, QString::fromUtf8(c.expected));
        EXPECT_EQ(menu.rows.first().mood, c.mood);
    }
}

TEST_F(StatusMenuTest, PlainMenuHoldsTheFixedRowsInBothLanguages)
{
    const Menu en = controller.statusMenuModel();
    EXPECT_EQ(en.minimumWidth, 300);
    // Without history, texts, an update or a missing permission these 17 rows remain. Other tests
    // use this as the base to which conditional rows are added.
    EXPECT_EQ(outline(en),
        QStringList({ "[Ready · 0 shots today]", "Reopen latest shot", "—", "Capture area",
            "Capture full screen", "Capture open window", "Capture long page (scroll)", "Grab text / scan QR",
            "More", "—", "Uploaded images…", "Shared links…", "Open at login", "Vantle Home…", "Settings…",
            "About Vantle", "Quit Vantle" }));
    // Heights: header 42, first-level commands 30, separators 9, the lower block 28; all 300 wide.
    QList<int> heights;
    for (const Row& row : en.rows) {
        EXPECT_EQ(row.size.width(), 300);
        heights << row.size.height();
    }
    EXPECT_EQ(heights, QList<int>({ 42, 30, 9, 30, 30, 30, 30, 30, 30, 9, 28, 28, 28, 28, 28, 28, 28 }));
    // With an empty history there is nothing to reopen. The row stays in its place but is
    // disabled.
    EXPECT_FALSE(find(en, "Reopen latest shot")->enabled);
    EXPECT_TRUE(find(en, "About Vantle")->muted);
    EXPECT_TRUE(find(en, "Quit Vantle")->muted);
    EXPECT_FALSE(find(en, "Settings…")->muted);
    EXPECT_EQ(find(en, "More")->trailing, Row::Trailing::chevron());
    // More opens a submenu and has no action of its own, so choosing it must not send a command.
    EXPECT_TRUE(find(en, "More")->submenu);
    EXPECT_FALSE(find(en, "More")->action);

    // The same controller is asked again after the switch: titles are made at each build and not
    // kept from the first one.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(outline(controller.statusMenuModel()),
        QStringList({ "[Sẵn sàng · 0 ảnh hôm nay]", "Mở lại ảnh gần nhất", "—", "Chụp một vùng",
            "Chụp toàn màn hình", "Chụp cửa sổ đang mở", "Chụp trang dài (cuộn)", "Lấy chữ / quét QR", "Thêm",
            "—", "Ảnh đã upload…", "Link đã chia sẻ…", "Mở cùng hệ thống", "Trang chủ Vantle…", "Cài đặt…",
            "Giới thiệu Vantle", "Thoát Vantle" }));
}

TEST_F(StatusMenuTest, ConditionalRowsAppearWhereTheirStateAsksForThem)
{
    granted = false;
    update = QStringLiteral("2.4.1");
    // A has no thumbnail and is there to be left out, so the strip must hold B and C in this
    // order.
    history = { entry("A", false), entry("B", true), entry("C", true) };
    texts = { RecentTextItem { QUuid::createUuid(), QDateTime::currentDateTimeUtc(), "hello", "text", {} } };
    const Menu menu = controller.statusMenuModel();
    // The permission row and then the update row come between the header and the reopen row, so
    // reopen moves from index 1 to index 3.
    EXPECT_EQ(outline(menu).mid(0, 4),
        QStringList({ "[Screen capture permission needed]", "Allow screen capture…", "Download Vantle 2.4.1…",
            "Reopen latest shot" }));
    const QStringList lines = outline(menu);
    const qsizetype strip = lines.indexOf("[strip]");
    // The strip stands two lines after More because it brings its own separator in front of it.
    ASSERT_EQ(strip, lines.indexOf("More") + 2);
    EXPECT_EQ(lines.mid(strip, 5), QStringList({ "[strip]", "—", "Recent text", "—", "Uploaded images…" }));
    // The strip shows only the entries with a thumbnail, newest first.
    const Row& stripRow = menu.rows.at(strip);
    EXPECT_EQ(stripRow.size, QSize(300, 88));
    ASSERT_EQ(stripRow.entries.size(), 2);
    EXPECT_EQ(stripRow.entries.at(0).id, "B");
    EXPECT_EQ(stripRow.entries.at(1).id, "C");
    // The chevron shows that this row leads to a submenu, as it does for More.
    EXPECT_EQ(find(menu, "Recent text")->trailing, Row::Trailing::chevron());

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(outline(controller.statusMenuModel()).mid(1, 2),
        QStringList({ "Cấp quyền chụp màn hình…", "Tải Vantle 2.4.1…" }));
    EXPECT_TRUE(outline(controller.statusMenuModel()).contains("Chữ đã lấy gần đây"));

    // Without thumbnails there is no strip and no separator for it.
    history = { entry("A", false) };
    // Permission and update are still in their special state here. Their rows bring no separator,
    // so the count falls back to the two of the plain menu.
    texts.clear();
    EXPECT_EQ(outline(controller.statusMenuModel()).count("—"), 2);
}

TEST_F(StatusMenuTest, ReopenLatestShotOpensTheNewestEntryWhoseFileIsFound)
{
    // The list is ordered newest first. GONE is the newest but is missing from reachable, so the
    // search has to go on to B.
    history = { entry("GONE", true), entry("B", false), entry("C", false) };
    reachable = { "B", "C" };
    const Menu menu = controller.statusMenuModel();
    const Row* reopen = find(menu, "Reopen latest shot");
    ASSERT_TRUE(reopen);
    EXPECT_TRUE(reopen->enabled);
    // The entry chosen when the menu was built is opened, even if the list changed since.
    history.prepend(entry("NEWER", false));
    reachable << "NEWER";
    // NEWER is now first and reachable. A row that looked up the history at the click would send
    // "open NEWER".
    reopen->action();
    EXPECT_EQ(calls, QStringList({ "open B" }));

    // The history still has entries, but none can be found, which must give the same disabled row
    // as an empty history.
    reachable.clear();
    const Menu none = controller.statusMenuModel();
    EXPECT_FALSE(find(none, "Reopen latest shot")->enabled);
    EXPECT_FALSE(find(none, "Reopen latest shot")->action);
}

TEST_F(StatusMenuTest, HotkeyRowsShowTheirShortcutAndTakeItsKey)
{
    // Named keys have the same name on every layout.
    combos[HotkeyAction::captureArea] = KeyCombo(96, KeyCombo::command | KeyCombo::shift); // F5
    combos[HotkeyAction::captureFullscreen] = KeyCombo(49, KeyCombo::control); // Space
    combos[HotkeyAction::captureWindow] = std::nullopt; // turned off
    combos[HotkeyAction::search] = KeyCombo(36, KeyCombo::option); // Return
    const Menu menu = controller.statusMenuModel();
    // The submenu is copied into a variable of its own because the cases below keep references to
    // both menus.
    const Menu more = *find(menu, "More")->submenu;

    struct Case {
        const Menu& menu;
        const char* title;
        QKeySequence key;
        Row::Trailing trailing;
    };
    // Command becomes Meta, control becomes Ctrl and option becomes Alt, so 49 with control gives
    // Ctrl+Space. Capture open window is turned off in the map and the long page row is missing
    // from it, and both show nothing. The keys of Settings, Quit and Open file are not set in
    // combos: they belong to the rows themselves.
    const Case cases[] = {
        { menu, "Capture area", QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_F5),
            Row::Trailing::key("Meta+Shift+F5") },
        { menu, "Capture full screen", QKeySequence(Qt::CTRL | Qt::Key_Space),
            Row::Trailing::key("Ctrl+Space") },
        { menu, "Capture open window", QKeySequence(), Row::Trailing::none() },
        { menu, "Capture long page (scroll)", QKeySequence(), Row::Trailing::none() },
        { more, "Find shots by text…", QKeySequence(Qt::ALT | Qt::Key_Return),
            Row::Trailing::key("Alt+Return") },
        { menu, "Settings…", QKeySequence(Qt::CTRL | Qt::Key_Comma), Row::Trailing::key("Ctrl+,") },
        { menu, "Quit Vantle", QKeySequence(Qt::CTRL | Qt::Key_Q), Row::Trailing::key("Ctrl+Q") },
        { more, "Open file…", QKeySequence(Qt::CTRL | Qt::Key_O), Row::Trailing::key("Ctrl+O") },
        { menu, "Uploaded images…", QKeySequence(), Row::Trailing::none() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Row* row = find(c.menu, QString::fromUtf8(c.title));
        ASSERT_TRUE(row);
        // The key that works and the text that is drawn are separate fields, so a difference
        // between them would show up here.
        EXPECT_EQ(row->key, c.key);
        EXPECT_EQ(row->trailing, c.trailing);
    }
}

// Both directions are run, because a row that always asked for "on" would pass with the login item
// off.
TEST_F(StatusMenuTest, OpenAtLoginShowsTheSystemStateAndAsksForTheOpposite)
{
    for (const bool enabled : { false, true }) {
        SCOPED_TRACE(enabled);
        loginEnabled = enabled;
        calls.clear();
        const Menu menu = controller.statusMenuModel();
        const Row* row = find(menu, "Open at login");
        ASSERT_TRUE(row);
        // The checked flag and the drawn tick must agree with the state the system reports, not
        // with a value kept by the controller.
        EXPECT_EQ(row->checked, enabled);
        EXPECT_EQ(row->trailing, enabled ? Row::Trailing::check() : Row::Trailing::none());
        // The state read while building decides, not the state at the click.
        loginEnabled = !enabled;
        row->action();
        // For an item that is off while the menu is built this expects "launchAtLogin 1", although
        // the state has become on by the time of the click.
        EXPECT_EQ(calls, QStringList({ QStringLiteral("launchAtLogin %1").arg(!enabled) }));
    }
}

TEST_F(StatusMenuTest, EveryCommandReachesItsDestination)
{
    // A missing permission and an available update are needed to make the first two rows of the
    // table exist.
    granted = false;
    update = QStringLiteral("3.0");
    const Menu menu = controller.statusMenuModel();
    const Menu more = *find(menu, "More")->submenu;
    struct Case {
        const Menu& menu;
        const char* title;
        const char* call;
    };
    // Two rows, the open window one and the pick one, send the same "capture window". A dash at
    // the end stands for a call without a page or query, so About differs from Settings by the
    // page it names.
    const Case cases[] = {
        { menu, "Allow screen capture…", "permissionStep" },
        { menu, "Download Vantle 3.0…", "openDownload" },
        { menu, "Capture area", "capture area" },
        { menu, "Capture full screen", "capture fullscreen" },
        { menu, "Capture open window", "capture window" },
        { menu, "Capture long page (scroll)", "capture scrolling" },
        { menu, "Grab text / scan QR", "ocr area" },
        { menu, "Uploaded images…", "uploads" },
        { menu, "Shared links…", "sharedLinks" },
        { menu, "Vantle Home…", "home -" },
        { menu, "Settings…", "settings -" },
        { menu, "About Vantle", "settings about" },
        { menu, "Quit Vantle", "quit" },
        { more, "Repeat last area", "capture repeatLast" },
        { more, "Capture any window (pick)", "capture window" },
        { more, "Scrolling capture upwards", "capture scrollingReverse" },
        { more, "Scrolling capture sideways", "capture scrollingHorizontal" },
        { more, "Pick colour on screen", "colorPicker" },
        { more, "Open image from clipboard", "clipboard" },
        { more, "Record step-by-step guide", "steps" },
        { more, "Find shots by text…", "search -" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const Row* row = find(c.menu, QString::fromUtf8(c.title));
        ASSERT_TRUE(row);
        // The action is checked before the call, since calling an empty std::function would throw
        // and hide which row was wrong.
        ASSERT_TRUE(row->action);
        // The list is emptied for each row, so the comparison also fails if a row sends a second
        // command.
        calls.clear();
        row->action();
        EXPECT_EQ(calls, QStringList({ QString::fromUtf8(c.call) }));
    }
}

TEST_F(StatusMenuTest, MoreMenuListsTheRarerToolsUnderCaptions)
{
    // A value other than the one from SetUp shows that the timer row's title is built from the
    // stored setting.
    AppSettings::shared().setTimerSeconds(5);
    const Menu more = controller.moreMenu();
    EXPECT_EQ(more.minimumWidth, 280);
    EXPECT_EQ(outline(more),
        QStringList({ "[caption More › Capture modes]", "Repeat last area", "Capture any window (pick)",
            "Timer 5 seconds", "Scrolling capture upwards", "Scrolling capture sideways",
            "Pick colour on screen", "—", "[caption Open image]", "Open file…", "Open image from clipboard",
            "—", "[caption Kiv]", "Record step-by-step guide", "Find shots by text…" }));
    for (const Row& row : more.rows) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(row.size.width(), 280);
        // Three heights are possible: 23 for a caption, 9 for a separator and 30 for the rest.
        const int height = row.kind == Row::Kind::caption ? 23 : row.kind == Row::Kind::separator ? 9 : 30;
        EXPECT_EQ(row.size.height(), height);
        // Only the steps recorder's row carries red pieces.
        EXPECT_EQ(!row.redPieces.isEmpty(), row.title == "Record step-by-step guide");
    }
    // The recorder's icon comes in two parts, a ring and a dot, with the dot in the red pieces so
    // that it can have its own colour.
    EXPECT_EQ(find(more, "Record step-by-step guide")->icon, ShellIcons::stepsRing());
    EXPECT_EQ(find(more, "Record step-by-step guide")->redPieces, ShellIcons::stepsDot());
    const Row* timer = find(more, "Timer 5 seconds");
    // The timer row is marked with a triangle where More has a chevron, and like More it has a
    // submenu in place of an action.
    EXPECT_EQ(timer->trailing, Row::Trailing::triangle());
    EXPECT_FALSE(timer->action);
    ASSERT_TRUE(timer->submenu);

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(outline(controller.moreMenu()).mid(0, 4),
        QStringList({ "[caption Thêm › Cách chụp]", "Chụp lại vùng lần trước", "Chụp cửa sổ bất kỳ (chọn)",
            "Hẹn giờ 5 giây" }));
}

// Covers both directions between the setting and the menu: the stored value decides title and
// tick, and a choice writes the value back.
TEST_F(StatusMenuTest, TimerMenuChecksTheStoredChoiceAndStoresTheNewOneBeforeStarting)
{
    struct Case {
        qint64 stored;
        const char* moreTitle;
        std::optional<int> checked;
    };
    // 7 is not among the choices. The title still says 7 seconds, and no choice is ticked, so an
    // unusual stored value is shown as it is and not rounded to a neighbour.
    const Case cases[] = {
        { 3, "Timer 3 seconds", 3 },
        { 5, "Timer 5 seconds", 5 },
        { 10, "Timer 10 seconds", 10 },
        { 7, "Timer 7 seconds", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        AppSettings::shared().setTimerSeconds(c.stored);
        const Menu more = controller.moreMenu();
        const Row* timer = find(more, QString::fromUtf8(c.moreTitle));
        ASSERT_TRUE(timer);
        QStringList titles;
        std::optional<int> checked;
        for (const Row& choice : timer->submenu->rows) {
            EXPECT_EQ(choice.kind, Row::Kind::command);
            titles << choice.title;
            // The number is read from the title: "10 seconds" is cut at the space and gives 10.
            // The variable stays empty if no row is ticked.
            if (choice.checked)
                checked = choice.title.section(' ', 0, 0).toInt();
        }
        EXPECT_EQ(titles, QStringList({ "3 seconds", "5 seconds", "10 seconds" }));
        EXPECT_EQ(checked, c.checked);
    }
    calls.clear();
    // Index 2 is the 10 seconds row. The last case left 7 in the settings, so a start before the
    // store would be written down as "timed 10 stored 7".
    controller.timerMenu().rows.at(2).action();
    EXPECT_EQ(calls, QStringList({ "timed 10 stored 10" }));
    // A newly built More menu has to show the choice just stored.
    EXPECT_TRUE(find(controller.moreMenu(), "Timer 10 seconds"));

    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(controller.timerMenu().rows.at(0).title, "3 giây");
}

TEST_F(StatusMenuTest, RecentTextMenuShowsEightItemsAndLeadsToHome)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Makes the given number of texts, titled "text 0", "text 1" and so on, so that a title tells
    // the position in the list.
    const auto items = [&](int count) {
        QList<RecentTextItem> list;
        for (int i = 0; i < count; ++i)
            list << RecentTextItem { QUuid::createUuid(), now.addSecs(-120), QStringLiteral("text %1").arg(i),
                "text", {} };
        return list;
    };
    struct Case {
        int count;
        AppLanguage language;
        const char* last;
        int itemRows;
    };
    // The limit lies between 8 and 9. With 8 texts all are listed and the last row just leads to
    // Home; with 9 there are still 8 rows, and the last one names the full count of 9, not the one
    // that was left out.
    const Case cases[] = {
        { 12, AppLanguage::en, "Show all 12 in Home…", 8 },
        { 12, AppLanguage::vi, "Xem cả 12 mục ở Trang chủ…", 8 },
        { 9, AppLanguage::en, "Show all 9 in Home…", 8 },
        { 8, AppLanguage::en, "Open in Home…", 8 },
        { 8, AppLanguage::vi, "Mở ở Trang chủ…", 8 },
        { 1, AppLanguage::en, "Open in Home…", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        Lang::shared().setCurrent(c.language);
        const QList<RecentTextItem> given = items(c.count);
        const Menu menu = controller.recentTextMenu(given);
        EXPECT_EQ(menu.minimumWidth, 340);
        // The three extra rows are the caption, the separator and the row that leads to Home, so
        // 12 texts give 8 + 3 = 11 rows.
        ASSERT_EQ(menu.rows.size(), c.itemRows + 3);
        EXPECT_EQ(menu.rows.first().kind, Row::Kind::caption);
        EXPECT_EQ(menu.rows.first().title,
            c.language == AppLanguage::vi ? QStringLiteral("Bấm để chép lại")
                                          : QStringLiteral("Click to copy again"));
        EXPECT_EQ(menu.rows.at(1).title, "text 0");
        // The caption takes index 0, so text number n stands at index n + 1 and row 8 is "text 7".
        EXPECT_EQ(menu.rows.at(c.itemRows).title, QStringLiteral("text %1").arg(c.itemRows - 1));
        EXPECT_EQ(menu.rows.at(c.itemRows + 1).kind, Row::Kind::separator);
        const Row& last = menu.rows.last();
        EXPECT_EQ(last.title, QString::fromUtf8(c.last));
        EXPECT_EQ(last.icon, ShellIcons::house());
        calls.clear();
        // The Home row is called first and the copy second, and the expected list has the same
        // order. "home text" shows that the tab with the texts is asked for, and the id shows that
        // the first row copies the first text.
        last.action();
        menu.rows.at(1).action();
        EXPECT_EQ(calls, QStringList({ "home text", QStringLiteral("copy ") + given.first().id.toString() }));
    }
}

TEST_F(StatusMenuTest, RecentTextRowsShowTitleIconAgeAndTooltip)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Nothing but spaces, tabs and line ends, so no title is left after trimming although the text
    // is not empty.
    const QString blank = QStringLiteral("  \n\t \r\n ");
    QString thousand;
    // The letters run through the alphabet, so a cut at a wrong place changes the last letter and
    // not just the length.
    for (int i = 0; i < 1000; ++i)
        thousand += QChar(u'a' + i % 26);
    // The first of the 500 letters is replaced by a letter plus a combining accent. The string now
    // has 501 units for 500 characters that the reader sees.
    const QString accented
        = QString(500, QChar(u'e')).replace(0, 1, QStringLiteral("e\u0301")); // e + combining acute
    // Each item joins a kind with an age and a text that needs special care. The kinds "info" and
    // "translate" must get the same icon as plain text.
    const QList<RecentTextItem> items = {
        { QUuid::createUuid(), now.addSecs(-30), blank, "text", {} },
        { QUuid::createUuid(), now.addSecs(-3 * 3600), thousand, "qr", {} },
        { QUuid::createUuid(), now.addSecs(-2 * 86400), QStringLiteral("a | b"), "table", {} },
        { QUuid::createUuid(), now.addSecs(-90), QStringLiteral("\n  second line  \n"), "info", {} },
        { QUuid::createUuid(), now, accented, "translate", {} },
    };
    const Menu menu = controller.recentTextMenu(items);
    struct Expect {
        QString title;
        const QList<SVGPiece>& icon;
        QString age;
        QString tooltip;
    };
    // A long title is cut to 89 letters plus the ellipsis, 90 in all, and its tooltip to 400. Ages
    // are rounded down: 90 seconds give 1m. The title of the fourth item is trimmed, while its
    // tooltip keeps the line ends. For the accented text 400 visible characters take 401 units, so
    // a plain cut at 400 units would lose one letter.
    const Expect expected[] = {
        { "(empty)", ShellIcons::textAlignleft(), "now", blank },
        { thousand.left(90 - 1) + QStringLiteral("…"), ShellIcons::qrcode(), "3h", thousand.left(400) },
        { "a | b", ShellIcons::tablecells(), "2d", "a | b" },
        { "second line", ShellIcons::textAlignleft(), "1m", "\n  second line  \n" },
        // Four hundred characters as the user sees them: the accent stays with its letter.
        { items.at(4).title(), ShellIcons::textAlignleft(), "now", accented.left(401) },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The caption comes first, so item i is found at row 1 + i.
        const Row& row = menu.rows.at(1 + i);
        EXPECT_EQ(row.title, expected[i].title);
        EXPECT_EQ(row.icon, expected[i].icon);
        // The age is drawn in the same place and style as a shortcut text.
        EXPECT_EQ(row.trailing, Row::Trailing::key(expected[i].age));
        EXPECT_EQ(row.toolTip, expected[i].tooltip);
        EXPECT_EQ(row.size, QSize(340, 28));
    }
    Lang::shared().setCurrent(AppLanguage::vi);
    // The placeholder for a blank text is translated too, not just the fixed rows.
    EXPECT_EQ(controller.recentTextMenu(items).rows.at(1).title, "(trống)");
}

TEST(RelativeAgeTextTest, ShortAgesThenTheDate)
{
    // Month names such as "Mar" come from the locale, so the test sets its own instead of using
    // that of the machine. It is put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A fixed moment is passed in as now, so the results do not depend on when the test runs.
    const QDateTime now(QDate(2025, 3, 11), QTime(12, 0), Qt::LocalTime);
    struct Case {
        const char* name;
        QDateTime date;
        const char* en;
        const char* vi;
    };
    // Each limit is tried on both sides, and units are rounded down: 3599 seconds are 59m and 3600
    // are 1h, 86399 are 23h and 86400 are 1d. From 7 days on the date appears, without the year,
    // so 365 days back reads "Mar 11". A date in the future counts as now, however far ahead it
    // is.
    const Case cases[] = {
        { "59 s", now.addSecs(-59), "now", "vừa xong" },
        { "60 s", now.addSecs(-60), "1m", "1 ph" },
        { "61 s", now.addSecs(-61), "1m", "1 ph" },
        { "59 min 59 s", now.addSecs(-3599), "59m", "59 ph" },
        { "1 h", now.addSecs(-3600), "1h", "1 giờ" },
        { "3 h 59 min", now.addSecs(-(3 * 3600 + 59 * 60)), "3h", "3 giờ" },
        { "23 h 59 min", now.addSecs(-86399), "23h", "23 giờ" },
        { "1 day", now.addSecs(-86400), "1d", "1 ngày" },
        { "6 d 23 h", now.addSecs(-(6 * 86400 + 23 * 3600)), "6d", "6 ngày" },
        { "7 days", now.addDays(-7), "Mar 4", "4/3" },
        { "a year", now.addDays(-365), "Mar 11", "11/3" },
        { "future", now.addSecs(5), "now", "vừa xong" },
        { "far future", now.addDays(3), "now", "vừa xong" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lang::shared().setCurrent(AppLanguage::en);
        // The same moment is passed for both languages, so the two results differ in wording
        // alone.
        EXPECT_EQ(relativeAgeText(c.date, now), QString::fromUtf8(c.en));
        Lang::shared().setCurrent(AppLanguage::vi);
        EXPECT_EQ(relativeAgeText(c.date, now), QString::fromUtf8(c.vi));
    }
    // Language and locale are shared by the process, and other tests compare English texts.
    Lang::shared().setCurrent(AppLanguage::en);
    QLocale::setDefault(QLocale::system());
}

// The today count is kept by the store, so the status line stays right past the 60 entries the
// store holds in memory.
TEST(StatusMenuTodayTest, TodaysShotsAreCountedPastTheRecentList)
{
    HistoryTestSupport::StoreFixture fixture;
    // The clock stands at 18:00 local time, far enough from midnight that the shots recorded below
    // all fall on the same day.
    fixture.clock = QDateTime(QDate(2025, 3, 5), QTime(18, 0), Qt::LocalTime).toUTC();
    fixture.open();
    const QImage image = HistoryTestSupport::sampleImage(4, 4);
    // A shot from the day before, which must not be counted as today's.
    fixture.recordUnsaved(QStringLiteral("Y"), fixture.now() - 86400, image);
    // One shot per minute going back. The last, with i = 60, is 3600 seconds old and lies at
    // 17:00, still on the same day.
    for (int i = 0; i < 61; ++i)
        fixture.recordUnsaved(QStringLiteral("T%1").arg(i), fixture.now() - 60 * i, image);
    // The list holds 60 entries while 61 shots are from today, so a count taken from the list
    // would be one short.
    ASSERT_EQ(fixture.store->recent().size(), 60);
    EXPECT_EQ(fixture.store->todayCount(), 61);

    StatusMenuController controller;
    controller.services.screenCaptureGranted = [] { return true; };
    // The count is asked from the store at each call, so the status line follows the store without
    // a copy in the controller.
    controller.services.todayCount = [&] { return fixture.store->todayCount(); };
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(controller.statusLine(), "Ready · 61 shots today");

    // After midnight, before anything new is written, none of the listed shots is today's.
    fixture.clock = fixture.clock.addSecs(7 * 3600);
    // The clock is now at 01:00 on the next day. The count falls to 0 through the change of day
    // alone, as nothing was recorded in between.
    EXPECT_EQ(fixture.store->todayCount(), 0);
    // The first shot after midnight starts the new day's count at 1 and does not continue from 61.
    fixture.recordUnsaved(QStringLiteral("N"), fixture.now(), image);
    EXPECT_EQ(fixture.store->todayCount(), 1);
}

} // namespace
