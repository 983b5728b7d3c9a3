// Which windows the two window lists keep, in what order, and which window a point hits.
#include "KivCapture/WindowInfo.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Read during static initialisation, before main runs; applicationPid() is a static call and needs
// no application object.
const qint64 ownPID = QCoreApplication::applicationPid();
// The backdrop rows measure against this size: 1440 x 899 is one unit short of it and 1441.5 x 900
// is 1.5 over.
const QList<QSizeF> oneScreen { QSizeF(1440, 900) };

// An ordinary window of another process; each test changes what it is about.
RawWindowEntry entry(
    qint64 number, const QRectF& bounds, std::optional<QString> title = QStringLiteral("Doc"))
{
    // alpha is not set here, so rows that leave it alone rely on the default of RawWindowEntry
    // being opaque enough to be kept.
    RawWindowEntry e;
    e.number = number;
    e.layer = 0;
    e.ownerPID = 4242;
    e.bounds = bounds;
    e.name = std::move(title);
    e.ownerName = QStringLiteral("Editor");
    return e;
}

TEST(WindowListTest, OnScreenListKeepsOnlyCapturableWindows)
{
    struct Row {
        const char* name;
        std::function<void(RawWindowEntry&)> change;
        bool kept;
    };
    // The rows sit on both sides of each limit. A side of 40 is kept while 39.9 is dropped, so
    // sizes are not rounded first, and alpha 0.05 is kept while 0.04 is dropped. An absent
    // process, layer or bounds drops the window instead of falling back to a default.
    const Row rows[] = {
        { "40 x 40", [](RawWindowEntry&) {}, true },
        { "39.5 wide", [](RawWindowEntry& e) { e.bounds = QRectF(100, 50, 39.5, 200); }, false },
        { "39.9 high", [](RawWindowEntry& e) { e.bounds = QRectF(100, 50, 200, 39.9); }, false },
        { "untitled 1440 x 899",
            [](RawWindowEntry& e) {
                e.bounds = QRectF(0, 0, 1440, 899);
                e.name.reset();
            },
            false },
        { "empty title 1441.5 x 900",
            [](RawWindowEntry& e) {
                // The width is 1.5 over the screen and still counts as filling it, and a title
                // that is present but empty counts as no title.
                e.bounds = QRectF(0, 0, 1441.5, 900);
                e.name = "";
            },
            false },
        { "titled 1440 x 899", [](RawWindowEntry& e) { e.bounds = QRectF(0, 0, 1440, 899); }, true },
        { "untitled 1438 x 900",
            [](RawWindowEntry& e) {
                // Two units short of the screen is outside the tolerance, so even an untitled
                // window is kept.
                e.bounds = QRectF(0, 0, 1438, 900);
                e.name.reset();
            },
            true },
        { "alpha 0.04", [](RawWindowEntry& e) { e.alpha = 0.04; }, false },
        { "alpha 0.05", [](RawWindowEntry& e) { e.alpha = 0.05; }, true },
        { "this process", [](RawWindowEntry& e) { e.ownerPID = ownPID; }, false },
        { "no process", [](RawWindowEntry& e) { e.ownerPID.reset(); }, false },
        { "layer 3", [](RawWindowEntry& e) { e.layer = 3; }, false },
        { "no layer", [](RawWindowEntry& e) { e.layer.reset(); }, false },
        { "number 0", [](RawWindowEntry& e) { e.number = 0; }, false },
        { "no bounds", [](RawWindowEntry& e) { e.bounds.reset(); }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh 40 x 40 entry, so one change cannot leak into the next row.
        // No application lookup is passed, which the list has to cope with.
        RawWindowEntry e = entry(7, QRectF(100, 50, 40, 40));
        row.change(e);
        const QList<WindowInfo> windows = listOnScreenWindows({ e }, oneScreen, ownPID, {});
        EXPECT_EQ(windows.size(), row.kept ? 1 : 0);
    }
}

TEST(WindowListTest, OnScreenListTakesNamesFromTheEntryThenTheRunningApplication)
{
    RawWindowEntry named = entry(1, QRectF(0, 0, 100, 100));
    // It shares process 4242 with the first entry but has no owner name, so its owner can only
    // come from the lookup.
    RawWindowEntry unnamed = entry(2, QRectF(0, 0, 100, 100), std::nullopt);
    unnamed.ownerName.reset();
    RawWindowEntry stranger = entry(3, QRectF(0, 0, 100, 100));
    stranger.ownerPID = 99;
    stranger.ownerName.reset();
    // Records every call in order, so that repeated lookups of one process show up as extra items.
    QList<qint64> lookedUp;
    const auto lookup = [&](qint64 pid) -> std::optional<RunningApplication> {
        lookedUp.append(pid);
        if (pid == 99)
            return std::nullopt;
        return RunningApplication { QStringLiteral("editor-bin"), QStringLiteral("org.example.editor") };
    };

    const QList<WindowInfo> windows
        = listOnScreenWindows({ named, unnamed, stranger }, oneScreen, ownPID, lookup);

    // An assertion, because the lines below index the list and must not run on a shorter one.
    ASSERT_EQ(windows.size(), 3);
    // The entry's own name wins over "editor-bin", yet the bundle ID still comes from the lookup,
    // since the entry has none.
    EXPECT_EQ(windows[0].owner, std::optional<QString>("Editor"));
    EXPECT_EQ(windows[0].bundleID, std::optional<QString>("org.example.editor"));
    EXPECT_EQ(windows[0].title, std::optional<QString>("Doc"));
    EXPECT_EQ(windows[1].owner, std::optional<QString>("editor-bin"));
    EXPECT_FALSE(windows[1].title.has_value());
    EXPECT_FALSE(windows[2].owner.has_value());
    EXPECT_FALSE(windows[2].bundleID.has_value());
    EXPECT_EQ(windows[2].pid, 99);
    // Each process is looked up once, also when it has no running application.
    EXPECT_EQ(lookedUp, QList<qint64>({ 4242, 99 }));
}

// isOnScreen and windowLayer keep their defaults, which the filter accepts; the cases that need
// other values set them after appending.
ContentWindow contentWindow(
    quint32 id, const QRectF& frame, qint64 pid = 4242, std::optional<QString> title = QStringLiteral("Doc"))
{
    ContentWindow window;
    window.windowID = id;
    window.frame = frame;
    window.title = std::move(title);
    window.owningApplication = ContentApplication { pid, QStringLiteral("Editor"), QStringLiteral("editor") };
    return window;
}

TEST(WindowListTest, ShareableListFiltersAndFollowsTheDesktopOrder)
{
    ShareableContent content;
    content.displays = { ContentDisplay { 1, QRectF(0, 0, 1440, 900) } };
    content.windows = {
        contentWindow(10, QRectF(0, 0, 300, 200)), // in the list, behind 11
        contentWindow(20, QRectF(0, 0, 300, 200)), // unknown to the desktop's list
        contentWindow(11, QRectF(0, 0, 300, 200)), // frontmost
        contentWindow(12, QRectF(0, 0, 300, 200)), // nearly transparent in the desktop's list
        contentWindow(13, QRectF(0, 0, 300, 200), ownPID),
        contentWindow(14, QRectF(0, 0, 1440, 899), 4242, std::nullopt), // a backdrop
        contentWindow(15, QRectF(0, 0, 300, 39)),
        contentWindow(21, QRectF(0, 0, 300, 200)), // unknown too, after 20
    };
    content.windows.append(contentWindow(16, QRectF(0, 0, 300, 200)));
    content.windows.last().isOnScreen = false;
    content.windows.append(contentWindow(17, QRectF(0, 0, 300, 200)));
    content.windows.last().windowLayer = 20;
    content.windows.append(contentWindow(18, QRectF(0, 0, 300, 200)));
    content.windows.last().owningApplication.reset();

    QList<RawWindowEntry> desktop;
    // These entries are plain, titled windows of process 4242, apart from the alpha of 12. Windows
    // 13 to 18 are therefore dropped for what the content says about them, not for what the
    // desktop says.
    for (qint64 number : { 11, 12, 10, 13, 14, 15, 16, 17, 18 }) {
        RawWindowEntry e = entry(number, QRectF(0, 0, 300, 200));
        if (number == 12)
            e.alpha = 0.04;
        desktop.append(e);
    }

    QList<quint32> ids;
    for (const WindowInfo& window : listShareableWindows(content, desktop, ownPID))
        ids.append(window.id);
    // The desktop order starts 11, 12, 10, and 12 falls out for its alpha, which leaves 11, 10.
    // Windows 20 and 21 have no desktop entry, so they follow at the end in content order.
    EXPECT_EQ(ids, QList<quint32>({ 11, 10, 20, 21 }));

    // Without the desktop's list the content's own order stands.
    ids.clear();
    for (const WindowInfo& window : listShareableWindows(content, {}, ownPID))
        ids.append(window.id);
    // Window 12 is back because its low alpha was known only from the desktop's list; the other
    // exclusions rest on the content and still hold.
    EXPECT_EQ(ids, QList<quint32>({ 10, 20, 11, 12, 21 }));
}

TEST(WindowListTest, PointHitsTheFirstWindowWithMinimumEdgesInside)
{
    WindowInfo back { 1, QRectF(0, 0, 500, 400), 5, {}, {}, {} };
    WindowInfo front { 2, QRectF(100, 100, 200, 100), 5, {}, {}, {} };
    // The order matters: the front window lies wholly inside the back one, so a point in both goes
    // to whichever comes first.
    const QList<WindowInfo> list { front, back };
    struct Row {
        QPointF point;
        std::optional<quint32> hit;
    };
    // The front window covers x from 100 up to but not including 300, and y from 100 up to 200
    // likewise. A point at x = 300 therefore falls through to the back window, and x = 500 misses
    // both. QRectF::contains() would accept the right and bottom edges.
    const Row rows[] = {
        { QPointF(100, 100), 2 }, // top-left corner
        { QPointF(299.99, 199.99), 2 },
        { QPointF(300, 150), 1 }, // right edge: not the front window
        { QPointF(150, 200), 1 }, // bottom edge
        { QPointF(500, 10), std::nullopt },
        { QPointF(-0.01, 10), std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.point.x() << "," << row.point.y());
        const std::optional<WindowInfo> hit = windowAtPoint(list, row.point);
        EXPECT_EQ(hit ? std::optional<quint32>(hit->id) : std::nullopt, row.hit);
    }
    EXPECT_FALSE(windowAtPoint({}, QPointF(1, 1)).has_value());
}

TEST(WindowListTest, WindowsAreEqualMemberByMember)
{
    const WindowInfo base { 7, QRectF(1, 2, 300, 200), 42, QStringLiteral("App"), QStringLiteral("app"),
        QStringLiteral("Doc") };
    EXPECT_EQ(base, base);
    // Each change touches one member, so a comparison that forgets a member fails at that index.
    // The frame case matters because the == of QRectF is fuzzy and would call the two widths
    // equal. The bundle ID case swaps a text for an empty one, not for an absent one.
    const std::function<void(WindowInfo&)> changes[] = {
        [](WindowInfo& w) { w.id = 8; },
        // Frames compare exactly, not within a fuzz.
        [](WindowInfo& w) { w.frame = QRectF(1, 2, 300.0000000001, 200); },
        [](WindowInfo& w) { w.pid = 43; },
        [](WindowInfo& w) { w.owner.reset(); },
        [](WindowInfo& w) { w.bundleID = QString(); },
        [](WindowInfo& w) { w.title = QStringLiteral("Other"); },
    };
    int index = 0;
    for (const auto& change : changes) {
        SCOPED_TRACE(index++);
        WindowInfo other = base;
        change(other);
        EXPECT_NE(base, other);
    }
    // An empty text is not an absent one.
    WindowInfo absent = base, empty = base;
    absent.title.reset();
    // The optional holds a null QString here, so it has a value, unlike the one reset above.
    empty.title = QString();
    EXPECT_NE(absent, empty);
}

} // namespace
