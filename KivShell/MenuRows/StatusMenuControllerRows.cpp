/*
 * Builds the content of the status menu as plain rows of data, with no widgets involved.
 * statusMenuModel puts the rows in order from top to bottom, starting them with commandRow or
 * hotkeyRow and then adding marks, submenus and actions. What the rows show is read from the
 * services and the Kiv hooks at that moment, while the actions look their hooks up again when they
 * run. An unset hook therefore leaves a default, a missing row or a command that does nothing.
 */
#include "KivKit/CallIfSet.h"
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/Support/ShellIcons.h"
#include "KivShell/Support/ShellSupport.h"

#include <QKeyCombination>

namespace {

// Shared by the menu's minimum width and its rows, strip and separators, so that they all line up.
constexpr int menuWidth = 300;

QString text(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

} // namespace

StatusMenuController::Row StatusMenuController::Row::separator(int width)
{
    Row row;
    row.kind = Row::Kind::separator;
    row.enabled = false;
    row.size = QSize(width, 9);
    return row;
}

std::function<void()> StatusMenuController::Row::startCapture(CaptureMode mode)
{
    // The hook is fetched when the row is chosen, not when it is built, so one installed in
    // between is still used.
    return [mode] {
        const auto start = Kiv::shared().startCapture;
        if (start)
            start(mode, std::nullopt);
    };
}

QString StatusMenuController::statusLine() const
{
    // The order of the tests is the order of importance: a countdown hides "Working…", which hides
    // the missing permission, which hides the day's count. With a countdown of 3 the line reads
    // "Capturing in 3…" whether or not a capture is active.
    if (countdown) {
        const QString n = QString::number(*countdown);
        return Lang::pick(QStringLiteral("Capturing in ") + n + QStringLiteral("…"),
            QStringLiteral("Chụp sau ") + n + QStringLiteral(" giây…"));
    }
    if (active)
        return text("Working…", "Đang chụp…");
    // Without this hook the permission counts as granted, both here and for the permission row of
    // the menu.
    if (services.screenCaptureGranted && !services.screenCaptureGranted())
        return text("Screen capture permission needed", "Cần quyền chụp màn hình");
    const int today = services.todayCount ? services.todayCount() : 0;
    const QString n = QString::number(today);
    // English needs the singular for exactly one: "0 shots", "1 shot", "2 shots". The Vietnamese
    // text has one form for every number.
    return Lang::pick(QStringLiteral("Ready · ") + n
            + (today == 1 ? QStringLiteral(" shot") : QStringLiteral(" shots")) + QStringLiteral(" today"),
        QStringLiteral("Sẵn sàng · ") + n + QStringLiteral(" ảnh hôm nay"));
}

KivMood StatusMenuController::headerMood() const
{
    // Tests whether a countdown exists, not its value, so 0 seconds left still counts as
    // capturing. A missing permission changes the status line but not the mood.
    return countdown || active ? KivMood::capturing : KivMood::ready;
}

StatusMenuController::KeyEquivalent StatusMenuController::hotkeyEquivalent(HotkeyAction action) const
{
    const std::optional<KeyCombo> combo = services.combo ? services.combo(action) : std::nullopt;
    // An action without a shortcut gets an empty key and no trailing mark.
    if (!combo)
        return {};
    KeyEquivalent equivalent;
    equivalent.trailing = Row::Trailing::key(combo->displayString());
    // The shortcut's text is already set. A key code without a Qt counterpart still shows that
    // text, but no key chooses the row in the open menu.
    if (const std::optional<Qt::Key> key = menuKeyEquivalent(combo->keyCode))
        equivalent.key = QKeySequence(QKeyCombination(combo->qtModifiers(), *key));
    return equivalent;
}

// Inside Vantle's own windows the command key is Ctrl.
StatusMenuController::KeyEquivalent StatusMenuController::fixedEquivalent(QChar character)
{
    // Qt numbers its plain character keys by their upper-case Latin codes, so 'q' must become 'Q'
    // (0x51, Qt::Key_Q) before the cast. A comma has no upper case and stays 0x2C, Qt::Key_Comma.
    const QString name = character.toUpper();
    KeyEquivalent equivalent;
    equivalent.key
        = QKeySequence(QKeyCombination(Qt::ControlModifier, static_cast<Qt::Key>(name.at(0).unicode())));
    equivalent.trailing = Row::Trailing::key(KeyCombo::shortcutText(Qt::ControlModifier, name));
    return equivalent;
}

StatusMenuController::Row StatusMenuController::commandRow(
    const QString& title, const QList<SVGPiece>& icon, QSize size) const
{
    Row row;
    row.kind = Row::Kind::command;
    row.title = title;
    row.icon = icon;
    row.size = size;
    return row;
}

StatusMenuController::Row StatusMenuController::hotkeyRow(
    const QString& title, const QList<SVGPiece>& icon, QSize size, HotkeyAction action) const
{
    Row row = commandRow(title, icon, size);
    // The key and the visible mark come from one lookup, so they belong to the same shortcut.
    const KeyEquivalent equivalent = hotkeyEquivalent(action);
    row.key = equivalent.key;
    row.trailing = equivalent.trailing;
    return row;
}

std::optional<HistoryEntry> StatusMenuController::latestReachableEntry() const
{
    if (!services.recentHistory || !services.resolveFile)
        return std::nullopt;
    const QList<HistoryEntry> recent = services.recentHistory();
    // Stops at the first entry whose file resolves: when the newest one's file cannot be found but
    // the second one's can, the second is returned and the older ones are not checked.
    for (const HistoryEntry& entry : recent) {
        if (services.resolveFile(entry))
            return entry;
    }
    return std::nullopt;
}

void StatusMenuController::appendStrip(Menu& menu)
{
    QList<HistoryEntry> entries;
    if (services.recentHistory) {
        for (const HistoryEntry& entry : services.recentHistory()) {
            // Shots without a thumbnail are left out of the strip.
            if (entry.thumbnailURL)
                entries.append(entry);
        }
    }
    // Returns before the separator is added too. The caller has just added one, and a second would
    // leave two in a row.
    if (entries.isEmpty())
        return;
    // The clicks queue work for a later turn, by which time the controller may be gone; each step
    // checks this guarded pointer again.
    QPointer<StatusMenuController> self(this);
    Row strip;
    strip.kind = Row::Kind::strip;
    strip.size = QSize(menuWidth, 88);
    strip.entries = entries;
    // These two are the strip's own clicks, not menu commands: the menu is closed here and the
    // work follows on the next turn.
    strip.openEntry = [self](const HistoryEntry& entry) {
        if (!self)
            return;
        self->endTracking();
        // The entry is copied into the queued work, since the reference is only sure to hold
        // during the click itself.
        MainQueue::async([self, entry] {
            if (self && self->services.openHistoryEntry)
                self->services.openHistoryEntry(entry);
        });
    };
    strip.action = [self] {
        if (!self)
            return;
        self->endTracking();
        MainQueue::async([self] {
            // The empty optional asks for the search without a query.
            if (self)
                callIfSet(self->services.showSearch, std::optional<QString>());
        });
    };
    menu.rows.append(strip);
    menu.rows.append(Row::separator(menuWidth));
}

StatusMenuController::Menu StatusMenuController::statusMenuModel()
{
    Menu menu;
    menu.minimumWidth = menuWidth;
    // The rows for capturing and recent work are taller than the application's own commands at the
    // end of the menu.
    const QSize tall(menuWidth, 30);
    const QSize low(menuWidth, 28);

    Row header;
    header.kind = Row::Kind::header;
    header.title = statusLine();
    header.mood = headerMood();
    // The header only informs, so it cannot be chosen.
    header.enabled = false;
    header.size = QSize(menuWidth, 42);
    menu.rows.append(header);

    // Tested apart from the status line, so the row is there even while the header shows a
    // countdown or "Working…".
    if (services.screenCaptureGranted && !services.screenCaptureGranted()) {
        Row row = commandRow(text("Allow screen capture…", "Cấp quyền chụp màn hình…"),
            ShellIcons::exclamationmarkTriangle(), tall);
        // Actions that capture `this` hold a plain pointer, unlike the strip's, so the rows must
        // not be run after the controller is destroyed.
        row.action = [this] { callIfSet(services.showPermissionStep); };
        menu.rows.append(row);
    }
    // The value is empty both when the hook is missing and when no update is known; the row is
    // left out in either case.
    if (const std::optional<QString> version
        = services.availableUpdate ? services.availableUpdate() : std::nullopt) {
        Row row = commandRow(Lang::pick(QStringLiteral("Download Vantle ") + *version + QStringLiteral("…"),
                                 QStringLiteral("Tải Vantle ") + *version + QStringLiteral("…")),
            ShellIcons::arrowDownCircle(), tall);
        row.action = [this] { callIfSet(services.openDownload); };
        menu.rows.append(row);
    }

    Row reopen = hotkeyRow(text("Reopen latest shot", "Mở lại ảnh gần nhất"),
        ShellIcons::clockArrowCirclepath(), tall, HotkeyAction::openLast);
    // The entry found now is the one opened, even if a newer one appears before the click.
    const std::optional<HistoryEntry> latest = latestReachableEntry();
    // With no reachable shot the row stays in its place, disabled and without an action, so the
    // menu keeps its order.
    reopen.enabled = latest.has_value();
    if (latest) {
        reopen.action = [this, entry = *latest] {
            if (services.openHistoryEntry)
                services.openHistoryEntry(entry);
        };
    }
    menu.rows.append(reopen);
    menu.rows.append(Row::separator(menuWidth));

    struct Capture {
        const char* en;
        const char* vi;
        // A reference is enough, because commandRow copies the pieces into the row and the table
        // is used only within this call.
        const QList<SVGPiece>& icon;
        HotkeyAction hotkey;
        CaptureMode mode;
    };
    // The order of this table is the order in the menu. A new capture mode needs its two titles,
    // icon, shortcut action and mode here, and nothing in the loop below.
    const Capture captures[] = {
        { "Capture area", "Chụp một vùng", ShellIcons::rectangleDashed(), HotkeyAction::captureArea,
            CaptureMode::area },
        { "Capture full screen", "Chụp toàn màn hình", ShellIcons::display(), HotkeyAction::captureFullscreen,
            CaptureMode::fullscreen },
        { "Capture open window", "Chụp cửa sổ đang mở", ShellIcons::macwindow(), HotkeyAction::captureWindow,
            CaptureMode::window },
        { "Capture long page (scroll)", "Chụp trang dài (cuộn)", ShellIcons::scroll(),
            HotkeyAction::captureScrolling, CaptureMode::scrolling },
    };
    for (const Capture& capture : captures) {
        Row row = hotkeyRow(text(capture.en, capture.vi), capture.icon, tall, capture.hotkey);
        row.action = Row::startCapture(capture.mode);
        menu.rows.append(row);
    }
    Row grab = hotkeyRow(text("Grab text / scan QR", "Lấy chữ / quét QR"), ShellIcons::textViewfinder(), tall,
        HotkeyAction::ocr);
    grab.action = [] {
        const auto startOCR = Kiv::shared().startOCR;
        if (startOCR)
            startOCR(OCRCaptureMode::area);
    };
    menu.rows.append(grab);
    Row more = commandRow(text("More", "Thêm"), ShellIcons::ellipsis(), tall);
    more.trailing = Row::Trailing::chevron();
    // The submenu is built together with its parent, so it shows the state of this opening and not
    // that of the moment it unfolds.
    more.submenu = std::make_shared<Menu>(moreMenu());
    menu.rows.append(more);
    menu.rows.append(Row::separator(menuWidth));

    appendStrip(menu);

    const auto recentTexts = Kiv::shared().recentTexts;
    const QList<RecentTextItem> texts = recentTexts ? recentTexts() : QList<RecentTextItem> {};
    // The row and its separator come and go together, so an empty list leaves no stray line.
    if (!texts.isEmpty()) {
        Row row = commandRow(text("Recent text", "Chữ đã lấy gần đây"), ShellIcons::textAlignleft(), tall);
        row.trailing = Row::Trailing::chevron();
        row.submenu = std::make_shared<Menu>(recentTextMenu(texts));
        menu.rows.append(row);
        menu.rows.append(Row::separator(menuWidth));
    }

    Row uploads = commandRow(text("Uploaded images…", "Ảnh đã upload…"), ShellIcons::icloudAndArrowUp(), low);
    uploads.action = [this] { callIfSet(services.showUploads); };
    menu.rows.append(uploads);
    Row links = commandRow(text("Shared links…", "Link đã chia sẻ…"), ShellIcons::link(), low);
    links.action = [] {
        const auto show = Kiv::shared().showSharedLinks;
        if (show)
            show();
    };
    menu.rows.append(links);
    Row login = commandRow(text("Open at login", "Mở cùng hệ thống"), ShellIcons::laptopcomputer(), low);
    // Without the hook the row reads as off.
    const bool loginEnabled = services.launchAtLoginEnabled && services.launchAtLoginEnabled();
    login.checked = loginEnabled;
    login.trailing = loginEnabled ? Row::Trailing::check() : Row::Trailing::none();
    // Sets the opposite of what the row showed, not of the state at the click: a row with a check
    // mark always asks for off, even if the setting was changed elsewhere while the menu was open.
    login.action = [this, loginEnabled] {
        if (services.setLaunchAtLogin)
            services.setLaunchAtLogin(!loginEnabled);
    };
    menu.rows.append(login);
    Row home = commandRow(text("Vantle Home…", "Trang chủ Vantle…"), ShellIcons::house(), low);
    // The empty optional names no tab, and likewise no page for the settings row below.
    home.action = [this] { callIfSet(services.showHome, std::optional<QString>()); };
    menu.rows.append(home);

    Row settings = commandRow(text("Settings…", "Cài đặt…"), ShellIcons::gearshape(), low);
    // The shortcut is fixed at Ctrl and a comma; the combo service is not asked.
    const KeyEquivalent comma = fixedEquivalent(u',');
    settings.key = comma.key;
    settings.trailing = comma.trailing;
    settings.action = [this] { callIfSet(services.showSettings, std::optional<QString>()); };
    menu.rows.append(settings);
    Row about = commandRow(text("About Vantle", "Giới thiệu Vantle"), ShellIcons::infoCircle(), low);
    about.muted = true;
    // Opens the same settings window as the row above, but names the page to show.
    about.action
        = [this] { callIfSet(services.showSettings, std::optional<QString>(QStringLiteral("about"))); };
    menu.rows.append(about);
    Row quit = commandRow(text("Quit Vantle", "Thoát Vantle"), ShellIcons::power(), low);
    // Given in lower case; fixedEquivalent turns it into Ctrl+Q for both the key and the mark.
    const KeyEquivalent q = fixedEquivalent(u'q');
    quit.key = q.key;
    quit.trailing = q.trailing;
    quit.muted = true;
    quit.action = [this] { callIfSet(services.quit); };
    menu.rows.append(quit);
    return menu;
}
