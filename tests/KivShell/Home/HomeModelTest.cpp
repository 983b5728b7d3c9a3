/*
 * Checks how HomeModel picks tips and tabs, filters recent texts, marks a copied row and selects
 * shots, without opening a window. The fixture feeds the model from its own lists, so a test fills
 * those, calls make() and then the reload methods before it looks at the result. The tip counter
 * and the chosen tab are kept in a UserDefaults file in a temporary folder, and tests read them
 * back to see what was stored. Timers run on a ManualClock, so they move on only when a test
 * advances it.
 */
#include "KivShell/Home/HomeModel.h"

#include "ManualClock.h"
#include "Platform/Translator.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

class HomeModelTest : public ::testing::Test {
protected:
    HomeModelTest()
        : defaults(folder.filePath(QStringLiteral("defaults.json")))
    { }

    // The sources read the fixture's lists through this when they are called, so a test can change
    // a list after make() and reload. The model must not outlive the fixture.
    std::unique_ptr<HomeModel> make()
    {
        HomeModel::Sources s;
        s.granted = [] { return true; };
        s.launchAtLogin = [] { return false; };
        s.recentHistory = [this] { return history; };
        s.recentTexts = [this] { return texts; };
        // Records the request instead of performing it, so a test can check which rows were asked
        // for and in what order.
        s.copyRecentText = [this](const QUuid& id) { copies.append(id); };
        // All six tips, as on a system that translates.
        s.tips = [] { return HomeTip::all(true); };
        s.defaults = &defaults;
        s.clock = &clock;
        return std::make_unique<HomeModel>(s);
    }

    static RecentTextItem text(const QString& body, const QString& kind = QStringLiteral("text"),
        std::optional<QString> app = std::nullopt, QDateTime date = QDateTime::fromSecsSinceEpoch(1000))
    {
        return { QUuid::createUuid(), date, body, kind, app };
    }
    static HistoryEntry shot(const QString& id, qint64 seconds, bool thumbnail = true)
    {
        HistoryEntry entry;
        entry.id = id;
        entry.date = QDateTime::fromSecsSinceEpoch(seconds);
        if (thumbnail)
            entry.thumbnailURL = QStringLiteral("/thumbs/") + id + QStringLiteral(".jpg");
        return entry;
    }

    // The folder has to stay declared before defaults: members are initialised in declaration
    // order, and the constructor builds the path of defaults from the folder.
    QTemporaryDir folder;
    UserDefaults defaults;
    ManualClock clock;
    QList<HistoryEntry> history;
    QList<RecentTextItem> texts;
    QList<QUuid> copies;
};

TEST_F(HomeModelTest, TipsSkipKindsAlreadyUsedAndRotateByTheStoredCounter)
{
    struct Case {
        const char* name;
        QStringList kinds;
        std::optional<qint64> counter;
        QString expected;
        qint64 stored;
    };
    // The pick is the counter modulo the number of eligible tips, counted from zero, and counter +
    // 1 is stored. With three kinds used, multi, scroll and search remain, and 4 mod 3 = 1 gives
    // scroll. The remainder must be made non-negative: -1 over six tips gives 5, search. The
    // largest qint64 leaves 1, translate, and stores 0 because adding one would overflow. The
    // smallest leaves 4, scroll.
    const Case cases[] = {
        { "first pick", {}, std::nullopt, QStringLiteral("table"), 1 },
        // Eligible: info, multi, scroll, search; 5 mod 4 = 1.
        { "grabs of table and translate", { QStringLiteral("table"), QStringLiteral("translate") }, 5,
            QStringLiteral("multi"), 6 },
        { "every taught kind used",
            { QStringLiteral("table"), QStringLiteral("translate"), QStringLiteral("info") }, 4,
            QStringLiteral("scroll"), 5 },
        // A hand-edited counter still lands on a tip and never overflows.
        { "negative counter", {}, -1, QStringLiteral("search"), 0 },
        { "counter at the end of the range", {}, std::numeric_limits<qint64>::max(),
            QStringLiteral("translate"), 0 },
        { "counter at the start of the range", {}, std::numeric_limits<qint64>::min(),
            QStringLiteral("scroll"), std::numeric_limits<qint64>::min() + 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the whole loop, so the used kinds and the counter of the
        // previous row must be replaced, and a row without a counter has to remove the key.
        texts.clear();
        for (const QString& kind : c.kinds)
            texts.append(text(QStringLiteral("x"), kind));
        if (c.counter)
            defaults.setInteger(HomeModel::tipIndexKey, *c.counter);
        else
            defaults.remove(HomeModel::tipIndexKey);
        auto model = make();
        model->pickTip();
        EXPECT_EQ(model->tip().id, c.expected);
        EXPECT_EQ(defaults.integerValue(HomeModel::tipIndexKey), c.stored);
    }
}

TEST_F(HomeModelTest, WithoutGrabsTheTipsWalkTheTableInOrder)
{
    auto model = make();
    QStringList seen;
    // Seven picks over six tips, so the last one shows the wrap back to the first. The counter
    // starts out absent, which counts as 0.
    for (int i = 0; i < 7; ++i) {
        model->pickTip();
        seen.append(model->tip().id);
    }
    EXPECT_EQ(seen, (QStringList { "table", "translate", "info", "multi", "scroll", "search", "table" }));
}

// This build cannot translate: Home never advertises translation, and the rotation walks the other
// five tips.
TEST_F(HomeModelTest, NoTranslationTipWhereTranslationIsUnavailable)
{
    QStringList ids;
    for (const HomeTip& tip : HomeTip::all(false))
        ids << tip.id;
    EXPECT_EQ(ids, (QStringList { "table", "info", "multi", "scroll", "search" }));

    // Built by hand rather than with make(), because make() supplies a tip list that includes
    // translation. Here the tips source is left as it is by default.
    HomeModel::Sources s;
    s.granted = [] { return true; };
    s.launchAtLogin = [] { return false; };
    s.recentHistory = [] { return QList<HistoryEntry>(); };
    s.recentTexts = [] { return QList<RecentTextItem>(); };
    s.defaults = &defaults;
    s.clock = &clock;
    ASSERT_FALSE(Translator::shared().isAvailable());
    HomeModel model(s); // the application's own tips
    // One pick more than the five tips, so the rotation also passes its wrap.
    for (int i = 0; i < 6; ++i) {
        model.pickTip();
        EXPECT_NE(model.tip().id, QStringLiteral("translate"));
    }
}

TEST_F(HomeModelTest, TheTabIsChosenOnceFromTheNewestItem)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        qint64 shotDate; // 0: no shots
        qint64 textDate; // 0: no texts
        HomeModel::Tab expected;
        QString storedAfter;
    };
    // With nothing stored, the newer item decides: a shot at 100 and a text at 200 give text,
    // while 200 against 200 stays on shots. The decision is written back, even when both lists are
    // empty. A stored value wins over the dates: text stands although the shot at 300 is newer.
    const Case cases[] = {
        { "nothing at all", std::nullopt, 0, 0, HomeModel::Tab::shots, QStringLiteral("shots") },
        { "text grabbed after the newest shot", std::nullopt, 100, 200, HomeModel::Tab::text,
            QStringLiteral("text") },
        { "a tie keeps shots", std::nullopt, 200, 200, HomeModel::Tab::shots, QStringLiteral("shots") },
        { "a stored choice stands", QStringLiteral("text"), 300, 200, HomeModel::Tab::text,
            QStringLiteral("text") },
        // An unknown stored value reads as shots and still counts as a choice.
        { "an unknown stored value", QStringLiteral("Text"), 100, 200, HomeModel::Tab::shots,
            QStringLiteral("Text") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults.setString(HomeModel::tabKey, *c.stored);
        else
            defaults.remove(HomeModel::tabKey);
        history = c.shotDate ? QList<HistoryEntry> { shot(QStringLiteral("s"), c.shotDate) }
                             : QList<HistoryEntry>();
        texts = c.textDate ? QList<RecentTextItem> { text(QStringLiteral("t"), QStringLiteral("text"),
                    std::nullopt, QDateTime::fromSecsSinceEpoch(c.textDate)) }
                           : QList<RecentTextItem>();
        auto model = make();
        // Shots are reloaded first, yet a newer text must still win, so the shots alone may not
        // settle the tab.
        model->reloadShots();
        model->reloadTexts();
        EXPECT_EQ(model->tab(), c.expected);
        EXPECT_EQ(defaults.stringValue(HomeModel::tabKey), c.storedAfter);
    }
}

TEST_F(HomeModelTest, TheTextFilterTrimsBlanksAndIgnoresCaseAndAccents)
{
    // The second item has no match in its body; it is there to be found by its app name, CAFE app.
    texts = { text(QStringLiteral("Một ly Café sữa")),
        text(QStringLiteral("report"), QStringLiteral("text"), QStringLiteral("CAFE app")),
        text(QStringLiteral("Cộng hoà")), text(QStringLiteral("line one\nline two")) };
    auto model = make();
    model->reloadTexts();
    struct Case {
        const char* name;
        QString query;
        QList<int> expected;
    };
    const Case cases[] = {
        { "blanks around", QStringLiteral(" \tcafe  "), { 0, 1 } },
        { "only spaces shows all", QStringLiteral("   "), { 0, 1, 2, 3 } },
        { "accents folded", QStringLiteral("cong"), { 2 } },
        { "line breaks are not trimmed", QStringLiteral("\nline"), { 3 } },
        { "nothing", QStringLiteral("zzz"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setQuery(c.query);
        // Results are turned back into positions in texts, so the comparison checks the order of
        // the matches as well as which ones were found.
        QList<int> found;
        for (const RecentTextItem& item : model->filteredTexts())
            found.append(static_cast<int>(texts.indexOf(item)));
        EXPECT_EQ(found, c.expected);
    }
}

// The mark lasts about 1.4 s. A is copied at 0 and B at 1.0, so at 1.5 A's time is over but B's
// mark must survive it. B is still marked at 2.39 and cleared at 2.41, which shows that its time
// runs from its own copy.
TEST_F(HomeModelTest, ACopiedRowKeepsItsFullTimeAfterAnEarlierCopy)
{
    texts = { text(QStringLiteral("A")), text(QStringLiteral("B")) };
    auto model = make();
    model->reloadTexts();
    model->copyAgain(texts[0]);
    clock.advance(1.0);
    model->copyAgain(texts[1]);
    EXPECT_EQ(copies, (QList<QUuid> { texts[0].id, texts[1].id }));
    clock.advance(0.5); // A's timer has fired
    EXPECT_EQ(model->copiedID(), texts[1].id);
    clock.advance(0.89);
    EXPECT_EQ(model->copiedID(), texts[1].id);
    clock.advance(0.02);
    EXPECT_EQ(model->copiedID(), std::nullopt);
}

TEST_F(HomeModelTest, ShotsAreTheNewestEightWithThumbnails)
{
    // The newest entry has no thumbnail and must be skipped before the list is cut to eight.
    // Cutting first would leave only s1 to s7. Nine entries with thumbnails follow, so s9 is the
    // one dropped by the limit.
    history.append(shot(QStringLiteral("s0"), 100, false));
    for (int i = 1; i < 10; ++i)
        history.append(shot(QStringLiteral("s%1").arg(i), 100 - i));
    auto model = make();
    model->reloadShots();
    QStringList shown;
    for (const HistoryEntry& entry : model->shots())
        shown.append(entry.id);
    EXPECT_EQ(shown, (QStringList { "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8" }));
}

} // namespace
