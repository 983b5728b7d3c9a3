// Which window names an area shot: the one that shows the most of the selection, over a stack of
// windows as the desktop lists them.
#include "KivCapture/ShotLabel.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 shotLabelOwnPID = 4000;

RawWindowEntry stackedWindow(
    qint64 number, qint64 pid, const QRectF& bounds, const QString& owner, const QString& title)
{
    RawWindowEntry raw;
    raw.number = number;
    raw.layer = 0;
    raw.ownerPID = pid;
    raw.bounds = bounds;
    raw.alpha = 1.0;
    raw.name = title;
    raw.ownerName = owner;
    return raw;
}

// Front to back on a 1920 × 1080 screen: our own Home window, a browser, a terminal partly behind the
// browser, and a file manager at the back that our window sits on.
QList<WindowInfo> windowStack()
{
    const QList<RawWindowEntry> entries {
        stackedWindow(1, shotLabelOwnPID, QRectF(1300, 100, 500, 400), QStringLiteral("vantle"),
            QStringLiteral("Home")),
        stackedWindow(
            2, 11, QRectF(100, 100, 800, 600), QStringLiteral("Firefox"), QStringLiteral("Page — Firefox")),
        stackedWindow(3, 12, QRectF(700, 500, 600, 400), QStringLiteral("XTerm"), QStringLiteral("bash")),
        stackedWindow(4, 13, QRectF(1200, 0, 700, 700), QStringLiteral("Files"), QStringLiteral("Pictures")),
    };
    return listOnScreenWindows(entries, { QSizeF(1920, 1080) }, shotLabelOwnPID, {});
}

} // namespace

TEST(ShotLabelTest, TheWindowThatShowsMostOfTheSelectionWins)
{
    struct Row {
        const char* name;
        QRectF selection;
        std::optional<quint32> expected;
    };
    const QList<WindowInfo> windows = windowStack();
    for (const Row& row : {
             Row { "inside one window", QRectF(200, 200, 100, 100), 2 },
             // 100 × 100 of the browser, 200 × 100 of the terminal beside it.
             Row { "most area, not the front window", QRectF(800, 600, 300, 100), 3 },
             // The terminal's frame holds all of it, but the browser in front hides 200 × 200 of 300 × 200.
             Row { "a covered part does not count", QRectF(700, 500, 300, 200), 2 },
             // Our own window is left out: the file manager under it is what the user selected.
             Row { "our own windows excluded", QRectF(1400, 200, 200, 200), 4 },
             // 100 × 100 each side of the browser's right edge, over the terminal: the front one.
             Row { "equal parts go to the front window", QRectF(800, 600, 200, 100), 2 },
             Row { "a selection over the bare desktop", QRectF(10, 900, 80, 80), std::nullopt },
         }) {
        SCOPED_TRACE(row.name);
        const std::optional<WindowInfo> found = ShotLabel::windowUnderMostOf(windows, row.selection);
        EXPECT_EQ(found ? std::optional<quint32>(found->id) : std::nullopt, row.expected);
    }
}

TEST(ShotLabelTest, TheLabelNamesTheWindowAndKeepsOnlyItsOwnVersion)
{
    ShotContext focused;
    focused.appName = QStringLiteral("XTerm");
    focused.appVersion = QStringLiteral("379-1");
    focused.bundleID = QStringLiteral("xterm");
    focused.windowTitle = QStringLiteral("bash");
    focused.osVersion = QStringLiteral("Debian 12");
    focused.note = QStringLiteral("a note");

    WindowInfo browser;
    browser.owner = QStringLiteral("Firefox");
    browser.bundleID = QStringLiteral("Navigator");
    browser.title = QStringLiteral("Page — Firefox");
    const ShotContext other = ShotLabel::labelled(focused, browser);
    EXPECT_EQ(other.appName, "Firefox");
    EXPECT_EQ(other.bundleID, "Navigator");
    EXPECT_EQ(other.windowTitle, "Page — Firefox");
    EXPECT_FALSE(other.appVersion) << "the focused program's version is not the browser's";
    EXPECT_EQ(other.osVersion, "Debian 12");
    EXPECT_EQ(other.note, "a note");

    WindowInfo terminal;
    terminal.owner = QStringLiteral("XTerm");
    terminal.bundleID = QStringLiteral("xterm-program");
    terminal.title = QString();
    const ShotContext same = ShotLabel::labelled(focused, terminal);
    EXPECT_EQ(same.appVersion, "379-1");
    EXPECT_EQ(same.bundleID, "xterm");
    EXPECT_FALSE(same.windowTitle) << "an untitled window has no title, not the focused one's";

    const ShotContext desktop = ShotLabel::labelled(focused, std::nullopt);
    EXPECT_FALSE(desktop.appName);
    EXPECT_FALSE(desktop.appVersion);
    EXPECT_FALSE(desktop.bundleID);
    EXPECT_FALSE(desktop.windowTitle);
    EXPECT_EQ(desktop.osVersion, "Debian 12");
}
