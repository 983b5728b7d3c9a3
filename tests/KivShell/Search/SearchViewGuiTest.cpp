/*
 * Runs the search view and its model over a real history store, with a manual clock for the typing
 * delay. Tests record shots, build the view with `make()`, start a run and wait until the rows
 * arrive, because the store answers later. They then act as a user would and look at the rows, the
 * empty-state text or the toasts. Toasts go through a shared object, so the fixture swaps in its
 * own handler and puts the old one back at the end.
 */
#include "KivShell/Search/SearchView.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Search/SearchModel.h"
#include "KivShell/Search/SearchResultsModel.h"
#include "KivShell/Search/SearchTileDelegate.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/KivShell/support/HistoryTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

using HistoryTestSupport::sampleImage;
using TestSupport::waitUntil;

// The search window's content over a real history database.
class SearchViewGuiTest : public ::testing::Test {
protected:
    // The defaults file lies inside `folder`, and members are built in the order they are
    // declared, so `folder` must stay above `defaults`, and `defaults` above `settings`.
    SearchViewGuiTest()
        : defaults(folder.filePath(QStringLiteral("defaults.json")))
        , settings(defaults)
    {
        store.open();
        savedToast = Kiv::shared().toast;
        // Toasts are stored as "title | subtitle", with "-" for no subtitle. Each one must be an
        // error, so an unexpected success message fails the test as well.
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
            toasts.append(title + QStringLiteral(" | ") + subtitle.value_or(QStringLiteral("-")));
            EXPECT_EQ(mood, KivMood::error);
        };
    }
    // The view refers to the model, so it goes first. The toast handler captures this fixture and
    // must be replaced before the fixture's memory is gone, or a later toast would call into it.
    ~SearchViewGuiTest() override
    {
        view.reset();
        model.reset();
        Kiv::shared().toast = savedToast;
    }

    void record(const QString& id, double date, const QString& app)
    {
        HistoryRecord record = HistoryTestSupport::unsavedRecord(id, sampleImage(64, 48), date);
        record.appName = app;
        store.store->record(record, false);
        // Waits for the store to settle after each shot, so a search started next finds it.
        HistoryTestSupport::settle(*store.store);
    }

    // Nothing is searched until a test calls `run()`, or sets a query and advances the clock.
    // `observe` keeps its default; the removal test relies on the list following the store without
    // a new `run()`.
    void make()
    {
        SearchModel::Sources sources;
        sources.clock = &clock;
        sources.search = [this](const SearchModel::Request& request, std::function<bool()> superseded,
                             std::function<void(QList<HistoryEntry>, QStringList)> completion) {
            HistoryStore* history = store.store.get();
            history->search(
                request.query, request.app, request.since, request.annotatedOnly, request.limit,
                [history, completion](QList<HistoryEntry> rows) { completion(rows, history->appNames()); },
                superseded);
        };
        model = std::make_unique<SearchModel>(sources);
        view = std::make_unique<SearchView>(*model, settings);
        // The column test counts on this width of 760 as its first case.
        view->resize(760, 540);
        view->show();
    }

    // Reads the rows the view holds, not the model's results, so a view that failed to take over
    // new results is noticed.
    QStringList shown() const
    {
        QStringList ids;
        for (const HistoryEntry& entry : view->results().entries())
            ids.append(entry.id);
        return ids;
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    AppSettings settings;
    HistoryTestSupport::StoreFixture store;
    ManualClock clock;
    std::unique_ptr<SearchModel> model;
    std::unique_ptr<SearchView> view;
    decltype(Kiv::toast) savedToast;
    QStringList toasts;
};

TEST_F(SearchViewGuiTest, ListsNewestFirstAndNarrowsAsTheUserTypes)
{
    const double now = store.now();
    record(QStringLiteral("A"), now - 300, QStringLiteral("Firefox"));
    record(QStringLiteral("B"), now - 200, QStringLiteral("Terminal"));
    record(QStringLiteral("C"), now - 100, QStringLiteral("Firefox"));
    make();
    // Before the first run the empty state is a general hint, not a report that nothing matched.
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_EQ(view->emptyText(), QStringLiteral("Saved and copied shots show up here."));
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 3; }));
    EXPECT_EQ(shown(), (QStringList { "C", "B", "A" }));
    // Firefox was recorded twice but is listed once.
    EXPECT_EQ(model->apps(), (QStringList { "Firefox", "Terminal" }));
    EXPECT_TRUE(view->countText().startsWith(QStringLiteral("3 shots · ")));

    for (const QChar c : QStringLiteral("fire")) {
        // The line edit inserts the event's text, so the key code does not matter. Sending the
        // event straight to the field also avoids any need for keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(view->field(), &press);
    }
    EXPECT_EQ(model->query(), QStringLiteral("fire"));
    // The query changes with each letter, but the search itself waits for the delay to pass.
    clock.advance(0.12);
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
    EXPECT_EQ(shown(), (QStringList { "C", "A" }));

    model->setQuery(QStringLiteral("terminal"));
    clock.advance(0.12);
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 1; }));
    EXPECT_TRUE(view->countText().startsWith(QStringLiteral("1 shot · "))) << view->countText().toStdString();

    model->setQuery(QStringLiteral("zebra"));
    clock.advance(0.12);
    ASSERT_TRUE(waitUntil([&] { return view->showsEmptyState(); }));
    EXPECT_EQ(view->emptyText(), QStringLiteral("Nothing matches “zebra”."));

    // A pasted 10 kB query is named by its start, and a letter outside the first plane is never cut
    // in half.
    model->setQuery(
        QStringLiteral("q").repeated(59) + QStringLiteral("😀") + QStringLiteral("x").repeated(10000));
    clock.advance(0.12);
    ASSERT_TRUE(waitUntil([&] { return view->showsEmptyState(); }));
    // The emoji takes two UTF-16 units, the 60th and 61st of the query. A cut after 60 would leave
    // half of it, so the shown text stops at the 59 letters before it.
    EXPECT_EQ(view->emptyText(),
        QStringLiteral("Nothing matches “") + QStringLiteral("q").repeated(59) + QStringLiteral("…”."));
}

TEST_F(SearchViewGuiTest, RemovingAShotTakesItsRowAndThumbnailButNotTheSavedFile)
{
    const QString file = store.recordSaved(
        QStringLiteral("S"), store.now() - 10, sampleImage(64, 48), QStringLiteral("s.png"));
    record(QStringLiteral("P"), store.now() - 5, QStringLiteral("Firefox"));
    make();
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
    // S is five seconds older than P, so it is row 1. Its thumbnail path is read now because the
    // row disappears with the removal; a missing path becomes an empty string and fails the next
    // check.
    const QString thumbnail = view->results().entries().at(1).thumbnailURL.value_or(QString());
    ASSERT_TRUE(QFile::exists(thumbnail));

    store.store->remove(QStringLiteral("S"));
    HistoryTestSupport::settle(*store.store);
    // No `run()` is called here: the removal alone must bring the list up to date.
    ASSERT_TRUE(waitUntil([&] { return shown() == QStringList { QStringLiteral("P") }; }));
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(SearchViewGuiTest, OpeningAShotWhoseFileIsGoneSaysWhichFile)
{
    const QString file = store.recordSaved(
        QStringLiteral("S"), store.now() - 10, sampleImage(64, 48), QStringLiteral("gone.png"));
    make();
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 1; }));
    // The file goes but its history entry stays, so the tile can still be opened.
    ASSERT_TRUE(QFile::remove(file));
    emit view->grid()->doubleClicked(view->grid()->model()->index(0, 0));
    EXPECT_EQ(toasts, QStringList { QStringLiteral("File not found | ") + file });
}

// Enter opens the selected tile as a double click does (the gone file's toast shows it was opened);
// with no tile selected Enter in the field opens nothing, and Down from the field selects the first.
TEST_F(SearchViewGuiTest, EnterOpensTheSelectedResult)
{
    const QString file = store.recordSaved(
        QStringLiteral("S"), store.now() - 10, sampleImage(64, 48), QStringLiteral("gone.png"));
    store.recordSaved(
        QStringLiteral("T"), store.now() - 20, sampleImage(64, 48), QStringLiteral("older.png"));
    make();
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 2; }));
    // S is the newer of the two and therefore row 0. T keeps its file, so the expected toast
    // proves that the first tile was opened and not the second.
    ASSERT_TRUE(QFile::remove(file));
    view->activateWindow();
    // Keys go to whichever widget has the focus, which needs an active window.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == view.get(); }));
    // Feeds keys in at the window-system level, so Qt picks the receiver by focus as it does for
    // real typing. A press sent directly to a widget would not test that.
    const auto key = [&](Qt::Key which) {
        QWindowSystemInterface::handleKeyEvent(view->windowHandle(), QEvent::KeyPress, which, Qt::NoModifier);
        QWindowSystemInterface::handleKeyEvent(
            view->windowHandle(), QEvent::KeyRelease, which, Qt::NoModifier);
        QCoreApplication::processEvents();
    };
    QWidget* field = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(field));
    key(Qt::Key_Return);
    EXPECT_TRUE(toasts.isEmpty()) << "nothing selected: Enter in the field opens nothing";

    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), view->grid());
    EXPECT_EQ(view->grid()->currentIndex().row(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("File not found | ") + file });

    // Selected, then back in the field: Enter there opens the selection too.
    toasts.clear();
    field->setFocus();
    // `Key_Enter` is the keypad key and `Key_Return` the main one; both have to open the
    // selection.
    key(Qt::Key_Enter);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("File not found | ") + file });
}

TEST_F(SearchViewGuiTest, TheIndexingNoticeFollowsTheSetting)
{
    make();
    EXPECT_FALSE(view->noticeShown());
    settings.setBackgroundOCR(false);
    // Pending work is run before each check, so a view that hears of the change through the queue
    // has caught up.
    TestSupport::drainMainQueue();
    EXPECT_TRUE(view->noticeShown());
    settings.setBackgroundOCR(true);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(view->noticeShown());
}

TEST_F(SearchViewGuiTest, APunctuationQueryListsEverythingButAnEmptyHistoryQuotesIt)
{
    make();
    model->setQuery(QStringLiteral(" ?! "));
    clock.advance(0.12);
    // The empty state is already up before any run, so waiting for it alone would end at once with
    // the old hint still showing. The run ID makes the wait cover the finished search too.
    ASSERT_TRUE(waitUntil([&] { return model->runID() == 1 && view->showsEmptyState(); }));
    EXPECT_EQ(view->emptyText(), QStringLiteral("Nothing matches “ ?! ”."));
    record(QStringLiteral("A"), store.now(), QStringLiteral("Files"));
    // The query is still " ?! ". It contains no word to match, so it filters nothing and the new
    // shot is listed.
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 1; }));
}

TEST_F(SearchViewGuiTest, TheColumnsFillTheGridAfterEveryResize)
{
    const double now = store.now();
    // At 1000 pixels at most six tiles of 160 fit side by side, so twelve shots always leave a
    // second row and the first one is full.
    for (int i = 0; i < 12; ++i)
        record(QStringLiteral("S%1").arg(i), now - 100 * i, QStringLiteral("Files"));
    make();
    model->run();
    ASSERT_TRUE(waitUntil([&] { return shown().size() == 12; }));
    QListView* grid = view->grid();
    // The first width is the size the window opened at.
    for (const int width : { 760, 1000, 560, 900 }) {
        SCOPED_TRACE(width);
        // The opening size is checked without a resize, so the first layout must already be right
        // by itself.
        if (width != view->width())
            view->resize(width, 540);
        TestSupport::drainMainQueue();
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        int columns = 0;
        int right = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            // Tiles with the same top edge form the first row; the first different one ends the
            // count.
            if (cell.top() != first.top())
                break;
            ++columns;
            right = cell.right();
        }
        ASSERT_GE(columns, 1);
        // What is left of the first row could not hold one more tile of the narrowest width.
        EXPECT_LT(grid->viewport()->width() - right, 160 + SearchTileDelegate::columnGap)
            << columns << " columns end at " << right;
    }
}

} // namespace
