/*
 * Builds the nested menus of the status menu as Menu values: capture modes and tools, timer
 * choices, and recent texts. Each builder appends its rows in display order, and a row carries its
 * picture, size, trailing mark and, where it acts by itself, a closure. Closures that need the
 * controller hold a QPointer and test it; the others fetch a hook from Kiv::shared() when the row
 * is chosen and do nothing if it is unset. Labels, ages and the timer mark are fixed while a menu
 * is built, so showing newer ones takes a new menu.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Files/FileNamer.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Support/ShellIcons.h"

#include <QLocale>

namespace {

constexpr int moreWidth = 280;
constexpr int recentWidth = 340;
// Both the cut of the recent list and the wording of its last row depend on this number.
constexpr int recentShown = 8;
constexpr int tooltipLength = 400;

// Reads both literals as UTF-8, which the Vietnamese letters need, and returns the one for the
// current language.
QString submenuText(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

// A heading inside a menu: disabled, without an action, and 23 high, lower than the 28 or 30 of
// the command rows.
StatusMenuController::Row caption(const QString& title, int width)
{
    StatusMenuController::Row row;
    row.kind = StatusMenuController::Row::Kind::caption;
    row.title = title;
    row.enabled = false;
    row.size = QSize(width, 23);
    return row;
}

// A kind other than "qr" or "table" gets the plain text picture, so an unknown kind still has an
// icon.
const QList<SVGPiece>& iconForKind(const QString& kind)
{
    if (kind == QLatin1String("qr"))
        return ShellIcons::qrcode();
    if (kind == QLatin1String("table"))
        return ShellIcons::tablecells();
    return ShellIcons::textAlignleft();
}

} // namespace

QString relativeAgeText(const QDateTime& date, const QDateTime& now)
{
    // A date later than now gives a negative difference, which is raised to 0 and so reads as
    // "now".
    const qint64 s = std::max<qint64>(0, date.msecsTo(now) / 1000);
    const bool vietnamese = Lang::shared().current() == AppLanguage::vi;
    if (s < 60)
        return submenuText("now", "vừa xong");
    // Each step divides whole numbers and so rounds down: 7199 s gives 7199 / 3600 = 1, shown as
    // "1h", and 7200 s gives "2h".
    if (s < 3600)
        return QString::number(s / 60) + (vietnamese ? QStringLiteral(" ph") : QStringLiteral("m"));
    if (s < 86400)
        return QString::number(s / 3600) + (vietnamese ? QStringLiteral(" giờ") : QStringLiteral("h"));
    if (s < 604800)
        return QString::number(s / 86400) + (vietnamese ? QStringLiteral(" ngày") : QStringLiteral("d"));
    // From 7 days on (604800 s) the date itself is shown, in local time and without a year. The
    // app language picks only the pattern; the month name of "MMM" comes from the default QLocale.
    return QLocale().toString(
        date.toLocalTime(), vietnamese ? QStringLiteral("d/M") : QStringLiteral("MMM d"));
}

QString relativeAgeText(const QDateTime& date)
{
    return relativeAgeText(date, QDateTime::currentDateTimeUtc());
}

// Fills three captioned groups, parted by separators: capture modes, opening an image, and the
// tools under "Kiv". The timer row is the one that opens a further menu instead of getting an
// action here.
StatusMenuController::Menu StatusMenuController::moreMenu()
{
    Menu menu;
    menu.minimumWidth = moreWidth;
    const QSize size(moreWidth, 30);
    // Turns null when the controller is destroyed, so a row chosen after that does nothing instead
    // of using a dead object.
    QPointer<StatusMenuController> self(this);

    menu.rows.append(caption(submenuText("More › Capture modes", "Thêm › Cách chụp"), moreWidth));
    Row repeat = hotkeyRow(submenuText("Repeat last area", "Chụp lại vùng lần trước"),
        ShellIcons::arrowTriangle2Circlepath(), size, HotkeyAction::repeatArea);
    repeat.action = Row::startCapture(CaptureMode::repeatLast);
    menu.rows.append(repeat);
    Row window = commandRow(submenuText("Capture any window (pick)", "Chụp cửa sổ bất kỳ (chọn)"),
        ShellIcons::macwindowOnRectangle(), size);
    window.action = Row::startCapture(CaptureMode::window);
    menu.rows.append(window);
    // Read while the menu is built, so the label shows the seconds stored at that time.
    const QString seconds = QString::number(AppSettings::shared().timerSeconds());
    Row timer = commandRow(Lang::pick(QStringLiteral("Timer ") + seconds + QStringLiteral(" seconds"),
                               QStringLiteral("Hẹn giờ ") + seconds + QStringLiteral(" giây")),
        ShellIcons::timer(), size);
    timer.trailing = Row::Trailing::triangle();
    // Built at once along with its parent menu. A Menu holds Rows, so a Row can reach another Menu
    // only through a pointer; copies of this row share the one submenu.
    timer.submenu = std::make_shared<Menu>(timerMenu());
    menu.rows.append(timer);
    Row upwards = commandRow(
        submenuText("Scrolling capture upwards", "Chụp cuộn lên trên"), ShellIcons::chevronUp2(), size);
    upwards.action = Row::startCapture(CaptureMode::scrollingReverse);
    menu.rows.append(upwards);
    Row sideways = commandRow(
        submenuText("Scrolling capture sideways", "Chụp cuộn ngang"), ShellIcons::chevronRight2(), size);
    sideways.action = Row::startCapture(CaptureMode::scrollingHorizontal);
    menu.rows.append(sideways);
    Row picker = hotkeyRow(submenuText("Pick colour on screen", "Chọn màu trên màn hình"),
        ShellIcons::eyedropper(), size, HotkeyAction::colorPicker);
    picker.action = [] {
        // The hook is copied before the call, so it stays valid even if the hook is replaced while
        // it runs. Looking it up on choosing also lets it be set after the menu was built.
        const auto pick = Kiv::shared().startScreenColorPicker;
        if (pick)
            pick();
    };
    menu.rows.append(picker);
    menu.rows.append(Row::separator(moreWidth));

    menu.rows.append(caption(submenuText("Open image", "Mở ảnh"), moreWidth));
    Row open = commandRow(submenuText("Open file…", "Mở file…"), ShellIcons::doc(), size);
    // The key that triggers the row and the one printed at its edge come from the same call, so
    // they agree.
    const KeyEquivalent o = fixedEquivalent(u'o');
    open.key = o.key;
    open.trailing = o.trailing;
    open.action = [self] {
        if (self)
            self->openImagePanel();
    };
    menu.rows.append(open);
    Row clipboard = hotkeyRow(submenuText("Open image from clipboard", "Mở ảnh từ clipboard"),
        ShellIcons::docOnClipboard(), size, HotkeyAction::openClipboard);
    clipboard.action = [] {
        const auto openClipboard = Kiv::shared().openClipboardImage;
        if (openClipboard)
            openClipboard();
    };
    menu.rows.append(clipboard);
    menu.rows.append(Row::separator(moreWidth));

    menu.rows.append(caption(QStringLiteral("Kiv"), moreWidth));
    Row steps = hotkeyRow(submenuText("Record step-by-step guide", "Ghi hướng dẫn từng bước"),
        ShellIcons::stepsRing(), size, HotkeyAction::stepsRecord);
    steps.redPieces = ShellIcons::stepsDot();
    steps.action = [] {
        const auto toggle = Kiv::shared().toggleStepsRecording;
        if (toggle)
            toggle();
    };
    menu.rows.append(steps);
    Row search = hotkeyRow(submenuText("Find shots by text…", "Tìm ảnh theo chữ…"),
        ShellIcons::magnifyingglass(), size, HotkeyAction::search);
    search.action = [self] {
        // Two things may be missing here: the controller itself, and the search service it was
        // given.
        if (self && self->services.showSearch)
            self->services.showSearch(std::nullopt);
    };
    menu.rows.append(search);
    return menu;
}

// Offers one row for each entry of timerChoices and marks the one equal to the stored value. A
// stored value outside the choices leaves every row unmarked.
StatusMenuController::Menu StatusMenuController::timerMenu()
{
    Menu menu;
    const qint64 current = AppSettings::shared().timerSeconds();
    QPointer<StatusMenuController> self(this);
    menu.minimumWidth = timerWidth;
    for (const int seconds : timerChoices) {
        // Drawn like every other row of the status menus, the choice marked at the trailing edge.
        const QString n = QString::number(seconds);
        Row row = commandRow(Lang::pick(n + QStringLiteral(" seconds"), n + QStringLiteral(" giây")),
            ShellIcons::timer(), QSize(timerWidth, 28));
        row.checked = seconds == current;
        if (row.checked)
            row.trailing = Row::Trailing::check();
        // Captures the seconds by value, since the loop variable is gone by the time a row is
        // chosen.
        row.action = [self, seconds] {
            if (self)
                self->chooseTimer(seconds);
        };
        menu.rows.append(row);
    }
    return menu;
}

// Choosing a time does two things: it becomes the stored setting, and a timed capture starts
// straight away. The capture receives the chosen number directly rather than reading the setting
// back.
void StatusMenuController::chooseTimer(int seconds)
{
    // Stored first, so the next opening shows the choice.
    AppSettings::shared().setTimerSeconds(seconds);
    const auto startTimed = Kiv::shared().startTimedCapture;
    if (startTimed)
        startTimed(seconds, std::nullopt);
}

// Shows the first items in the order given, so the caller decides what counts as most recent. With
// an empty list the caption, the separator and the last row remain.
StatusMenuController::Menu StatusMenuController::recentTextMenu(const QList<RecentTextItem>& items)
{
    Menu menu;
    menu.minimumWidth = recentWidth;
    const QSize size(recentWidth, 28);
    menu.rows.append(caption(submenuText("Click to copy again", "Bấm để chép lại"), recentWidth));
    // One moment for all rows, so that their ages are measured against the same clock reading.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A list shorter than recentShown is taken whole, as mid() stops at its end.
    for (const RecentTextItem& item : items.mid(0, recentShown)) {
        const QString title = item.title();
        Row row = commandRow(
            title.isEmpty() ? submenuText("(empty)", "(trống)") : title, iconForKind(item.kind), size);
        row.trailing = Row::Trailing::key(relativeAgeText(item.date, now));
        // The tooltip is cut from the full text, not from the title, and limited so that a long
        // text can't produce a huge tip.
        row.toolTip = FileNamer::firstCharacters(item.text, tooltipLength);
        // Keeps only the id: the item is a reference into the loop's temporary list and is gone
        // when the row is chosen.
        row.action = [id = item.id] {
            const auto copy = Kiv::shared().copyRecentText;
            if (copy)
                copy(id);
        };
        menu.rows.append(row);
    }
    menu.rows.append(Row::separator(recentWidth));
    const qsizetype count = items.size();
    const QString c = QString::number(count);
    // Counts the whole list, not just the rows shown: 8 items give "Open in Home…", 9 give "Show
    // all 9 in Home…".
    Row home = commandRow(count <= recentShown
            ? submenuText("Open in Home…", "Mở ở Trang chủ…")
            : Lang::pick(QStringLiteral("Show all ") + c + QStringLiteral(" in Home…"),
                QStringLiteral("Xem cả ") + c + QStringLiteral(" mục ở Trang chủ…")),
        ShellIcons::house(), size);
    QPointer<StatusMenuController> self(this);
    home.action = [self] {
        if (self && self->services.showHome)
            self->services.showHome(QStringLiteral("text"));
    };
    menu.rows.append(home);
    return menu;
}
