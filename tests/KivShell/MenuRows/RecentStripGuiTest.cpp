// The recent-shots strip on the offscreen platform: paging (older shots behind "Previous"), the
// placeholder slots and the last tile, clicks, tooltips, hover, and thumbnails through the shared
// cache as their files come and go.
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/History/ThumbnailCache.h"
#include "KivShell/MenuRows/MenuRows.h"
#include "KivShell/Support/ShellSupport.h"
#include "TestSupport.h"
#include "tests/KivShell/support/MenuLookSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QUuid>

#include <cmath>

namespace {

using Scheme = Appearance::Scheme;

HistoryEntry entry(int number, std::optional<QString> thumbnail = std::nullopt)
{
    HistoryEntry e;
    e.id = QStringLiteral("ID-%1").arg(number);
    // The remainder keeps the minutes below 60, beyond which QTime would be invalid. Entry 1 is
    // dated 09:01.
    e.date = QDateTime(QDate(2026, 3, 1), QTime(9, number % 60));
    e.appName = QStringLiteral("App %1").arg(number);
    e.thumbnailURL = std::move(thumbnail);
    return e;
}

// Numbered from 1, with ID-1 first. The strip goes by the order of the list and not by date: ID-1
// counts as the newest here although its time is the earliest.
QList<HistoryEntry> entries(int count)
{
    QList<HistoryEntry> list;
    for (int i = 1; i <= count; ++i)
        list.append(entry(i));
    return list;
}

// Lists the tiles that stand for an entry; placeholders and the last tile are not among them.
QStringList shownIds(const RecentStripView& strip)
{
    QStringList ids;
    for (const ThumbTile* tile : strip.tiles())
        ids.append(tile->entry().id);
    return ids;
}

int placeholderCount(const RecentStripView& strip)
{
    int count = 0;
    for (const QWidget* child : strip.findChildren<QWidget*>(QStringLiteral("placeholder"))) {
        // Slots of an earlier page are hidden on the spot and deleted later.
        if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide) || !child->isHidden())
            ++count;
    }
    return count;
}

using MenuLook::near;
using MenuLook::render;

// Sends the event directly, so a widget can be hovered without a window on screen or a real
// pointer.
void hover(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

// The thumbnail cache is shared by the whole process and looked up by path, so a new name each
// time keeps one test from meeting another's image. The file itself is not created here.
QString freshThumbnailPath()
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/thumbs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QStringLiteral(".png");
}

void writeSolidImage(const QString& path, const QColor& color)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, "PNG"));
}

class RecentStripGuiTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The language is shared by the whole process, and the label texts checked in other tests
        // are English.
        Lang::shared().setCurrent(AppLanguage::en);
        TestSupport::drainMainQueue();
    }
};

TEST_F(RecentStripGuiTest, PageForClampsAndCountsWhatFollows)
{
    using Page = RecentStripView::Page;
    struct Case {
        const char* name;
        qsizetype count;
        int perPage;
        int page;
        Page expected; // pages, page, begin, end, rest, placeholders, previous (older), next (newer)
    };
    // Pages are counted rounding up, and a stored page is pulled into range. For 7 entries, 3 per
    // page and page 1: 3 pages, entries 3 up to but not including 6, 7 - 6 = 1 left over and no
    // placeholder. Page 9 becomes 2 and -2 becomes 0. A per-page count of 0 is taken as 1, so 2
    // entries make 2 pages.
    const Case cases[] = {
        { "7 entries, newest page", 7, 3, 0, { 3, 0, 0, 3, 4, 0, true, false } },
        { "7 entries, middle page", 7, 3, 1, { 3, 1, 3, 6, 1, 0, true, true } },
        { "7 entries, oldest page", 7, 3, 2, { 3, 2, 6, 7, 0, 2, false, true } },
        { "stored page beyond the last", 7, 3, 9, { 3, 2, 6, 7, 0, 2, false, true } },
        { "exactly two pages, last one full", 6, 3, 1, { 2, 1, 3, 6, 0, 0, false, true } },
        { "one entry", 1, 3, 0, { 1, 0, 0, 1, 0, 2, false, false } },
        { "no entries still has one page", 0, 3, 0, { 1, 0, 0, 0, 0, 3, false, false } },
        { "negative stored page", 7, 3, -2, { 3, 0, 0, 3, 4, 0, true, false } },
        { "nonsense per-page count", 2, 0, 1, { 2, 1, 1, 2, 0, 0, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecentStripView::pageFor(c.count, c.perPage, c.page), c.expected);
    }
}

TEST_F(RecentStripGuiTest, PagingWalksFromNewestToOldestAndBack)
{
    RecentStripView strip(entries(7), {}, {}, 3);
    struct Step {
        const char* name;
        // A pointer to the accessor and not to a button, because the table is not tied to one
        // strip. Null means that nothing is pressed.
        PagerButton* (RecentStripView::*press)() const;
        QStringList ids;
        int placeholders;
        QString more;
        bool previousEnabled;
        bool nextEnabled;
    };
    // The steps build on each other: every row starts on the page the row before it left, so the
    // order matters. The last tile counts the entries after the current page, 7 - 3 = 4 and then 7
    // - 6 = 1, and reads "All" once none are left.
    const Step steps[] = {
        { "at creation", nullptr, { "ID-1", "ID-2", "ID-3" }, 0, "+4", true, false },
        { "Previous: older shots", &RecentStripView::previousButton, { "ID-4", "ID-5", "ID-6" }, 0, "+1",
            true, true },
        { "Previous again", &RecentStripView::previousButton, { "ID-7" }, 2, "All", false, true },
        { "Previous while disabled does nothing", &RecentStripView::previousButton, { "ID-7" }, 2, "All",
            false, true },
        { "Next: newer shots", &RecentStripView::nextButton, { "ID-4", "ID-5", "ID-6" }, 0, "+1", true,
            true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.press)
            (strip.*step.press)()->click();
        EXPECT_EQ(shownIds(strip), step.ids);
        EXPECT_EQ(placeholderCount(strip), step.placeholders);
        EXPECT_EQ(strip.moreLabel(), step.more);
        EXPECT_EQ(strip.previousButton()->isEnabled(), step.previousEnabled);
        EXPECT_EQ(strip.nextButton()->isEnabled(), step.nextEnabled);
    }
}

TEST_F(RecentStripGuiTest, ShrunkEntriesShowTheLastPageThatExists)
{
    RecentStripView strip(entries(7), {}, {}, 3);
    strip.previousButton()->click();
    strip.previousButton()->click();
    // Without this the shrinking below might start from the first page and prove nothing.
    ASSERT_EQ(strip.currentPage().page, 2);
    // Two entries fill a single page, so the stored page 2 no longer exists and the strip falls
    // back to page 0. One of the three slots is then empty.
    strip.setEntries(entries(2));
    EXPECT_EQ(shownIds(strip), QStringList({ "ID-1", "ID-2" }));
    EXPECT_EQ(placeholderCount(strip), 1);
    EXPECT_EQ(strip.moreLabel(), QStringLiteral("All"));
    EXPECT_FALSE(strip.previousButton()->isEnabled());
    EXPECT_FALSE(strip.nextButton()->isEnabled());
}

TEST_F(RecentStripGuiTest, ClicksReachTheMenuWithTheRightEntry)
{
    QStringList opened;
    int showAll = 0;
    RecentStripView strip(
        entries(5), [&opened](const HistoryEntry& e) { opened.append(e.id); }, [&showAll] { ++showAll; }, 3);
    // The tiles are asked for again after paging, because a page change puts other tiles in place.
    // Index 1 on the first page is ID-2, and index 0 on the next page is ID-4.
    strip.tiles().at(1)->click();
    strip.previousButton()->click();
    strip.tiles().at(0)->click();
    strip.moreTile()->click();
    EXPECT_EQ(opened, QStringList({ "ID-2", "ID-4" }));
    EXPECT_EQ(showAll, 1);
}

TEST_F(RecentStripGuiTest, TilesShareTheWidthOfTheFramedStrip)
{
    RecentStripView strip(entries(1), {}, {}, 3);
    strip.resize(strip.sizeHint());
    // The strip has to be sized and shown before its children have their final places.
    strip.show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return strip.isVisible(); }));
    EXPECT_EQ(strip.size(), QSize(300, 88));
    // One entry leaves two placeholders, so with the last tile there are four slots. The first and
    // last elements are the real tile and the last tile, which the edge checks below rely on.
    QList<QWidget*> row { strip.tiles().first() };
    for (QWidget* slot : strip.findChildren<QWidget*>(QStringLiteral("placeholder")))
        row.append(slot);
    row.append(strip.moreTile());
    ASSERT_EQ(row.size(), 4);
    for (const QWidget* tile : row) {
        EXPECT_EQ(tile->height(), 44);
        // 300 less the outer 2 * 6, the inner 2 * 10 and three gaps of 6 leaves 250, or 62.5 for
        // each slot. Widths are whole pixels, hence the tolerance of 1.
        EXPECT_NEAR(tile->width(), (300 - 12 - 20 - 3 * 6) / 4.0, 1.0);
    }
    // Tiles sit 16 in from the strip's edges (6 + 10), in order, pager on top.
    EXPECT_EQ(row.first()->mapTo(&strip, QPoint(0, 0)).x(), 16);
    EXPECT_EQ(row.last()->mapTo(&strip, QPoint(row.last()->width(), 0)).x(), 300 - 16);
    EXPECT_EQ(row.first()->mapTo(&strip, QPoint(0, 0)).y(), 32 + 4);
    EXPECT_EQ(strip.previousButton()->height(), 28);
    EXPECT_LT(strip.previousButton()->x(), strip.nextButton()->x());
}

TEST_F(RecentStripGuiTest, TileTooltipLeavesOutWhatIsMissing)
{
    struct Case {
        const char* name;
        std::optional<QString> app;
        std::optional<QString> window;
        QString prefix;
    };
    // An empty window title is treated like a missing one, so no separator is left standing next
    // to nothing. The date is always the last part.
    const Case cases[] = {
        { "app, window and date", QStringLiteral("Firefox"), QStringLiteral("Docs"),
            QStringLiteral("Firefox · Docs · ") },
        { "empty window title", QStringLiteral("Firefox"), QStringLiteral(""), QStringLiteral("Firefox · ") },
        { "date only", std::nullopt, std::nullopt, QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryEntry e = entry(1);
        // entry() fills in an app name, so it is replaced even where the case wants none.
        e.appName = c.app;
        e.windowTitle = c.window;
        EXPECT_EQ(ThumbTile::helpText(e), c.prefix + relativeDateText(e.date));
    }
}

TEST_F(RecentStripGuiTest, ThumbnailComesFromTheSharedCacheAndRetriesMissingFiles)
{
    const QString path = freshThumbnailPath();
    ThumbTile tile(entry(1, path), {});
    tile.resize(80, 44);
    Appearance::setScheme(&tile, Scheme::light);

    // Missing file: the plain tile, and nothing cached.
    EXPECT_TRUE(tile.thumbnail().isNull());
    // A failed load must not be remembered; otherwise the tile would stay plain after the file
    // turns up.
    EXPECT_FALSE(ThumbnailCache::shared().contains(path));
    EXPECT_TRUE(near(render(&tile).pixelColor(40, 22), Qt::white));

    // Once the file exists the next drawing shows it, and the cache keeps it.
    writeSolidImage(path, QColor(0x22, 0xaa, 0x44));
    // The same tile is drawn again without being told about the file, so the retry has to happen
    // as part of drawing.
    EXPECT_TRUE(near(render(&tile).pixelColor(40, 22), QColor(0x22, 0xaa, 0x44)));
    EXPECT_TRUE(ThumbnailCache::shared().contains(path));

    // A cached thumbnail keeps showing after its file is gone.
    ASSERT_TRUE(QFile::remove(path));
    // The picture can now come from memory alone, since the file has been removed.
    EXPECT_TRUE(near(render(&tile).pixelColor(40, 22), QColor(0x22, 0xaa, 0x44)));

    // An unreadable file shows the plain tile too.
    const QString broken = freshThumbnailPath();
    TestSupport::writeFile(broken, "not an image");
    ThumbTile brokenTile(entry(2, broken), {});
    EXPECT_TRUE(brokenTile.thumbnail().isNull());
    // A file that exists but cannot be decoded is kept out of the cache just like a missing one.
    EXPECT_FALSE(ThumbnailCache::shared().contains(broken));
    EXPECT_TRUE(ThumbTile(entry(3), {}).thumbnail().isNull());
}

TEST_F(RecentStripGuiTest, WideThumbnailFillsTheTileAndIsCutAtTheSides)
{
    const QString path = freshThumbnailPath();
    // Left third red, middle green, right third blue: a tile narrower than the image shows the middle.
    QImage image(300, 44, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Writes both outer thirds at once: column x in red and its mirror 299 - x in blue, which
    // leaves columns 100 to 199 green.
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 100; ++x) {
            image.setPixelColor(x, y, Qt::red);
            image.setPixelColor(299 - x, y, Qt::blue);
        }
    }
    ASSERT_TRUE(image.save(path, "PNG"));
    ThumbTile tile(entry(1, path), {});
    // The tile is as high as the image, so the scale is 1 and the centred 60 columns are 120 to
    // 179. Tile columns 4 and 55 then show 124 and 175, both green. An image squeezed to fit would
    // show red at column 4, from around column 20.
    tile.resize(60, 44);
    const QImage shown = render(&tile);
    EXPECT_TRUE(near(shown.pixelColor(4, 22), Qt::green)) << qPrintable(shown.pixelColor(4, 22).name());
    EXPECT_TRUE(near(shown.pixelColor(55, 22), Qt::green));
}

TEST_F(RecentStripGuiTest, HoverOutlinesTilesAndHighlightsOnlyEnabledPagerButtons)
{
    ThumbTile tile(entry(1), {});
    tile.resize(70, 44);
    Appearance::setScheme(&tile, Scheme::dark);
    // Row 0 at half the width is a point on the outline, away from the rounded corners.
    EXPECT_TRUE(near(render(&tile).pixelColor(35, 0), Theme::steel(), 30));
    hover(&tile);
    EXPECT_TRUE(tile.isHovered());
    EXPECT_TRUE(near(render(&tile).pixelColor(35, 0), Theme::accent(), 30))
        << qPrintable(render(&tile).pixelColor(35, 0).name());
    // Hover has to end with the leave event as well, or a tile would stay outlined after the
    // pointer has moved on.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    EXPECT_FALSE(tile.isHovered());

    struct Case {
        const char* name;
        bool enabled;
        bool highlighted;
    };
    for (const Case& c : { Case { "enabled", true, true }, Case { "disabled", false, false } }) {
        SCOPED_TRACE(c.name);
        int clicks = 0;
        PagerButton button(
            QStringLiteral("Next"), QStringLiteral("Ctrl+]"), {}, false, c.enabled, [&clicks] { ++clicks; });
        button.resize(138, 28);
        Appearance::setScheme(&button, Scheme::light);
        hover(&button);
        // The sample lies in the middle near the top edge, above the text, so it shows the
        // background. The tolerance is tight because the highlight is a pale colour on a light
        // surface.
        EXPECT_EQ(near(render(&button).pixelColor(69, 2), Theme::mist(), 2), c.highlighted);
        button.click();
        EXPECT_EQ(clicks, c.enabled ? 1 : 0);
        // A disabled button draws both its title and its key in the same faded colour.
        EXPECT_EQ(button.primaryColor().rgb(), (c.enabled ? Theme::ink() : Theme::fog()).rgb());
        EXPECT_EQ(button.secondaryColor().rgb(), (c.enabled ? Theme::slate() : Theme::fog()).rgb());
    }
}

TEST_F(RecentStripGuiTest, TextsFollowTheInterfaceLanguage)
{
    // Comes before the strip is built, so that its texts are made in Vietnamese.
    Lang::shared().setCurrent(AppLanguage::vi);
    RecentStripView strip(entries(1), {}, {}, 3);
    EXPECT_EQ(strip.previousButton()->title(), QStringLiteral("Ảnh trước"));
    EXPECT_EQ(strip.nextButton()->title(), QStringLiteral("Ảnh sau"));
    EXPECT_EQ(strip.moreLabel(), QStringLiteral("Tất cả"));
    EXPECT_EQ(strip.moreTile()->toolTip(), QStringLiteral("Tìm ảnh theo chữ…"));
    // The key texts only label the pager; they are written as every shortcut is.
    EXPECT_EQ(strip.previousButton()->key(), QStringLiteral("Ctrl+["));
    EXPECT_EQ(strip.nextButton()->key(), QStringLiteral("Ctrl+]"));
}

TEST_F(RecentStripGuiTest, PagerTitlesAreNeverCutAtTheStripsWidth)
{
    // At 300 points the written-out key labels once left "Previ…" and "Ảnh t…".
    for (const AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        Lang::shared().setCurrent(language);
        // Seven entries on the first page, so one pager button is enabled and the other is not;
        // the title has to fit in both.
        RecentStripView strip(entries(7), {}, {}, 3);
        strip.resize(strip.sizeHint());
        strip.show();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return strip.isVisible(); }));
        for (const PagerButton* button : { strip.previousButton(), strip.nextButton() }) {
            SCOPED_TRACE(button->title().toStdString());
            // When room is short the key label gives way first, so that the title stays whole.
            EXPECT_TRUE(button->layout().titleFits);
        }
        // Wide enough, the key labels come back.
        strip.resize(600, 88);
        // The key label is dropped by width and not for good: the layout is worked out again for
        // the new size.
        EXPECT_TRUE(strip.previousButton()->layout().showKey);
    }
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace
