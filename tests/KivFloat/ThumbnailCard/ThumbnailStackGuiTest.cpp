/*
 * Drives thumbnail cards with a manual clock, a made-up pointer and a fixed screen frame, covering
 * the countdown, the stacking, the actions and the file a drag hands over. A test adds a shot to
 * the stack, works the card through its actions or the pointer, and reads the outcome from the
 * card's model, its panel and the list of recorded hub calls. Countdowns and fades move when the
 * test advances the clock, whereas the background encoding takes real time and has to be waited
 * for. The hub, the settings and the language are shared by the whole process, so the fixture
 * resets what the tests change.
 */
#include "KivFloat/ThumbnailCard/ThumbnailCard.h"
#include "KivFloat/ThumbnailCard/ThumbnailDragFile.h"
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/HUDPanel.h"
#include "ManualClock.h"
#include "Platform/PrivateTemp.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The alpha flag does three things that must agree: it picks a format with an alpha channel, fills
// it with a translucent colour, and is passed on to the shot. The date is fixed, so nothing
// depends on the day of the run.
ShotPtr makeShot(int w = 800, int h = 600, bool alpha = false, double scale = 1)
{
    QImage image(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(0, 0, 255, 100) : QColor(Qt::darkCyan));
    return std::make_shared<Shot>(image, scale, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), ShotContext {},
        std::nullopt, std::nullopt, alpha);
}

struct ThumbnailFixture : ::testing::Test {
    ManualClock clock;
    // Starts outside the frame so that no card is hovered. The cards ask for it through a function
    // that reads this field, so assigning to it is how a test moves the pointer.
    QPoint pointer { -100, -100 };
    QRect frame { 0, 0, 1440, 875 };
    std::unique_ptr<ThumbnailStack> stack;
    Kiv& hub = Kiv::shared();
    // These copies are taken while the fixture is being built, before SetUp puts the recording
    // functions in. Those capture the fixture, so they must not stay in the shared hub once it is
    // gone.
    decltype(Kiv::openEditor) savedOpen = hub.openEditor;
    decltype(Kiv::copy) savedCopy = hub.copy;
    decltype(Kiv::pin) savedPin = hub.pin;
    decltype(Kiv::didSave) savedDidSave = hub.didSave;
    decltype(Kiv::saveAsync) savedSaveAsync = hub.saveAsync;
    QStringList calls;

    void SetUp() override
    {
        ThumbnailItem::Environment env { &clock, [this] { return pointer; }, [this] { return frame; },
            false };
        stack = std::make_unique<ThumbnailStack>(env);
        hub.openEditor = [this](const ShotPtr&) { calls << QStringLiteral("openEditor"); };
        hub.copy = [this](const ShotPtr&) { calls << QStringLiteral("copy"); };
        hub.pin = [this](const QImage& image, double scale) {
            calls << QStringLiteral("pin %1x%2 @%3").arg(image.width()).arg(image.height()).arg(scale);
        };
        // Reads the file's name from the shot, so fileURL must be set by the time the hub is told
        // of a save. The announce flag is recorded as 1 or 0.
        hub.didSave = [this](const ShotPtr& shot, bool announce, std::function<void(const QString&)>) {
            calls << QStringLiteral("didSave %1 %2").arg(QFileInfo(*shot->fileURL).fileName()).arg(announce);
        };
    }
    void TearDown() override
    {
        stack->closeAll();
        // One second lets the closing fades run out while the recording functions are still in
        // place.
        clock.advance(1);
        hub.openEditor = savedOpen;
        hub.copy = savedCopy;
        hub.pin = savedPin;
        hub.didSave = savedDidSave;
        hub.saveAsync = savedSaveAsync;
        AppSettings::shared().setImageFormat(ImageFormatChoice::png);
        Lang::shared().setCurrent(AppLanguage::en);
    }
    ThumbnailItem* add(ShotPtr shot = makeShot())
    {
        stack->add(shot);
        return stack->items().last();
    }
    // A tick is 0.2 s. The extra millisecond keeps a rounding error in the sum from leaving the
    // last tick just short.
    void ticks(int n) { clock.advance(n * 0.2 + 0.001); }
};

} // namespace

TEST_F(ThumbnailFixture, CountdownRunsTwentyFiveTicksAndHoldsWhileHovered)
{
    ThumbnailItem* card = add();
    QPointer<ThumbnailItem> alive(card);
    // The full count is 5 s, or 25 ticks of 0.2 s, and each takes 0.04 off the progress. After 24
    // ticks 0.04 is left and the card is still open; the next tick closes it.
    for (int i = 1; i < 25; ++i) {
        clock.advance(0.2);
        ASSERT_NEAR(card->model().progress(), 1 - 0.04 * i, 1e-9) << "tick " << i;
    }
    EXPECT_FALSE(card->isClosed());
    clock.advance(0.2);
    EXPECT_TRUE(card->isClosed());
    clock.advance(0.2);
    TestSupport::drainMainQueue();
    // No event loop runs here to carry out a deferred deletion, so the pending ones are sent by
    // hand before the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(stack->items().isEmpty());

    // Leaving with 1 s left continues from 2.5 s; with 4 s left, from 4 s.
    struct Row {
        int ticksBefore;
        double after;
    };
    for (const Row row : { Row { 20, 2.3 }, Row { 5, 3.8 } }) {
        SCOPED_TRACE(row.ticksBefore);
        ThumbnailItem* next = add();
        for (int i = 0; i < row.ticksBefore; ++i)
            clock.advance(0.2);
        pointer = next->panel()->geometry().center();
        // The pointer is noticed on a tick, so one has to pass before the count is held. That tick
        // takes nothing off: the values expected below leave no room for it.
        clock.advance(0.2);
        const double held = next->countdown().remaining();
        clock.advance(2.0);
        EXPECT_DOUBLE_EQ(next->countdown().remaining(), held) << "frozen under the pointer";
        pointer = { -100, -100 };
        clock.advance(0.2);
        // The tick that finds the pointer gone already counts. After 20 ticks 1 s is left, raised
        // to 2.5 and then reduced to 2.3; after 5 ticks 4 s is left, which becomes 3.8.
        EXPECT_NEAR(next->countdown().remaining(), row.after, 1e-9);
        next->close();
        clock.advance(0.2);
    }
}

TEST_F(ThumbnailFixture, FiveCardsKeepFourStackedNewestLowest)
{
    QList<ThumbnailItem*> cards;
    for (int i = 0; i < 4; ++i)
        cards << add();
    const int h = cards[0]->panel()->height();
    const int w = cards[0]->panel()->width();
    EXPECT_EQ(w, ThumbnailCard::cardWidth);
    // The margin is 20 to the right and below, the gap between cards 10. The newest, i = 3, sits
    // at the bottom, and i = 0 three steps of h + 10 above it.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(cards[i]->panel()->pos(), QPoint(1440 - 20 - w, 875 - 20 - h - (3 - i) * (h + 10))) << i;
    ThumbnailItem* fifth = add();
    EXPECT_TRUE(cards[0]->isClosed()) << "the oldest leaves";
    EXPECT_EQ(stack->items().size(), 4);
    EXPECT_EQ(fifth->panel()->pos(), QPoint(1440 - 20 - w, 875 - 20 - h));
    // The second card has moved up into the top place that the oldest one held.
    EXPECT_EQ(cards[1]->panel()->pos(), QPoint(1440 - 20 - w, 875 - 20 - h - 3 * (h + 10)));

    // A middle card closing lets the older ones down once its fade is over.
    cards[2]->close();
    // While the closed card is still fading, its place stays taken and the card above must not
    // move.
    EXPECT_EQ(cards[1]->panel()->pos().y(), 875 - 20 - h - 3 * (h + 10));
    clock.advance(0.16);
    EXPECT_EQ(stack->items().size(), 3);
    EXPECT_EQ(cards[1]->panel()->pos().y(), 875 - 20 - h - 2 * (h + 10));
}

TEST_F(ThumbnailFixture, ActionsReportResultsAndCloseTheCard)
{
    ThumbnailItem* card = add();
    ThumbnailActions actions = card->actions();
    auto* view = qobject_cast<ThumbnailCard*>(card->panel()->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->statusText(), QStringLiteral("Captured"));
    actions.copy();
    EXPECT_EQ(view->statusText(), QStringLiteral("Copied"));
    EXPECT_EQ(card->model().mood(), KivMood::saved);
    EXPECT_FALSE(card->isCounting());
    // A finished copy leaves its message up for 0.4 s: at 0.39 s the card is open, at 0.41 s it is
    // closed.
    clock.advance(0.39);
    EXPECT_FALSE(card->isClosed());
    clock.advance(0.02);
    EXPECT_TRUE(card->isClosed());

    // A failed save says so and counts a full five seconds again.
    std::optional<Kiv::FileCompletion> pending;
    // Keeps the completion instead of saving, so the test decides when the save ends and whether
    // it worked.
    Kiv::shared().saveAsync = [&](const ShotPtr&, Kiv::FileCompletion done) { pending = done; };
    card = add();
    // Uses up 2 of the 5 seconds, so that the 5.0 expected after the failure shows a fresh count
    // and not a resumed one.
    ticks(10);
    card->actions().save();
    EXPECT_TRUE(card->isPaused());
    (*pending)(std::nullopt);
    EXPECT_EQ(card->model().status(), QStringLiteral("Could not save"));
    EXPECT_EQ(card->model().mood(), KivMood::error);
    EXPECT_DOUBLE_EQ(card->countdown().remaining(), 5.0);
    EXPECT_TRUE(card->isCounting());

    // A save that worked: the line names the file, the shell hears of it, the card leaves.
    const QString file = QDir::temp().filePath(QStringLiteral("vantle-thumb-saved.png"));
    QFile::remove(file);
    // The completion passes only a path, so the size in the info line has to come from a real
    // file. 2500 bytes show as 3 KB, not cut down to 2.
    TestSupport::writeFile(file, QByteArray(2500, 'x'));
    card->actions().save();
    (*pending)(file);
    EXPECT_EQ(card->model().info(), QStringLiteral("800 × 600 · PNG · 3 KB"));
    EXPECT_EQ(card->model().status(), QStringLiteral("Saved · vantle-thumb-saved.png"));
    EXPECT_TRUE(calls.contains(QStringLiteral("didSave vantle-thumb-saved.png 1")));
    clock.advance(0.41);
    EXPECT_TRUE(card->isClosed());
    QFile::remove(file);

    card = add(makeShot(800, 600, false, 2));
    card->actions().pin();
    // Pinning and annotating close the card at once, with no clock step in between, unlike copying
    // and saving, which show their result first.
    EXPECT_TRUE(card->isClosed());
    card = add();
    card->actions().annotate();
    EXPECT_TRUE(card->isClosed());
    EXPECT_EQ(card->model().status(), std::nullopt);
    // The whole list is compared, so order counts too. The failed save left no entry, and the pin
    // received the full pixel size with the scale beside it, not a halved size.
    EXPECT_EQ(
        calls, QStringList({ "copy", "didSave vantle-thumb-saved.png 1", "pin 800x600 @2", "openEditor" }));

    Lang::shared().setCurrent(AppLanguage::vi);
    card = add();
    card->actions().copy();
    EXPECT_EQ(card->model().status(), QStringLiteral("Đã chép"));
}

TEST_F(ThumbnailFixture, DragOutWritesAPrivateFileInTheChosenFormat)
{
    struct Row {
        const char* name;
        ImageFormatChoice format;
        bool alpha;
        double scale;
        QString info;
        QString ext;
        QString mime;
        int dpi;
    };
    // The resolution is 72 dpi times the scale, so scale 2 gives 144. JPEG cannot hold
    // transparency, which is why the last row gets a PNG although the setting asks for JPEG.
    const Row rows[] = {
        { "png at 144 dpi", ImageFormatChoice::png, false, 2, QStringLiteral("800 × 600 · PNG"), "png",
            "image/png", 144 },
        { "jpeg", ImageFormatChoice::jpeg, false, 1, QStringLiteral("800 × 600 · JPEG"), "jpg", "image/jpeg",
            72 },
        { "transparent stays png", ImageFormatChoice::jpeg, true, 1, QStringLiteral("800 × 600 · PNG"), "png",
            "image/png", 72 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings::shared().setImageFormat(row.format);
        const ShotPtr shot = makeShot(800, 600, row.alpha, row.scale);
        ThumbnailItem* card = add(shot);
        EXPECT_EQ(card->model().info(), row.info);
        const std::optional<ThumbnailDragItem> item = card->actions().dragItem();
        ASSERT_TRUE(item);
        // Each shot has a folder of its own, named after the first eight digits of its id in upper
        // case.
        EXPECT_TRUE(item->file.startsWith(PrivateTemp::folder() + QStringLiteral("/Vantle-drag-")
            + shot->id.toString(QUuid::WithoutBraces).toUpper().left(8) + QLatin1Char('/')));
        EXPECT_TRUE(item->file.endsWith(QLatin1Char('.') + row.ext));
        EXPECT_EQ(item->mimeType, row.mime);
        EXPECT_EQ(TestSupport::readFile(item->file), *item->data);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(item->file).constData(), &st), 0);
        // The mask drops the file type bits. Only the owner may read or write the file, and only
        // the owner may enter its folder.
        EXPECT_EQ(st.st_mode & 0777, 0600);
        ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(item->file).path()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700);
        QImage decoded = QImage::fromData(*item->data);
        EXPECT_EQ(decoded.size(), QSize(800, 600));
        // The image stores dots per metre as a whole number: 144 dpi is kept as 5669, which
        // converts back to 143.99, hence the rounding.
        EXPECT_EQ(std::lround(decoded.dotsPerMeterX() * 0.0254), row.dpi);

        // No drag takes over the mime data here, so the test has to own it.
        std::unique_ptr<QMimeData> mime(ThumbnailCard::mimeData(*item));
        EXPECT_EQ(mime->urls(), QList<QUrl> { QUrl::fromLocalFile(item->file) });
        EXPECT_EQ(mime->data(row.mime), *item->data);

        // Cancelled or refused: the card counts on; accepted: it closes.
        card->actions().dragEnded(false);
        EXPECT_FALSE(card->isClosed());
        card->actions().dragEnded(true);
        EXPECT_TRUE(card->isClosed());
    }

    // A saved shot whose file is still there is offered as it is.
    const QString file = QDir::temp().filePath(QStringLiteral("vantle-thumb-drag.png"));
    TestSupport::writeFile(file, "png");
    const ShotPtr savedShot = makeShot();
    savedShot->fileURL = file;
    const std::optional<ThumbnailDragItem> item = add(savedShot)->makeDragItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->file, file);
    // No bytes come along for a saved shot: the drag names the existing file instead of encoding
    // the image again.
    EXPECT_FALSE(item->data);
    QFile::remove(file);
}

// The bytes are encoded in the background while the card shows; a drag uses them only while the
// format setting still asks for that encoding.
TEST_F(ThumbnailFixture, DragBytesPreparedWhileShowingFollowTheFormatSetting)
{
    struct Row {
        const char* name;
        ImageFormatChoice formatAtDrag;
        QString mime;
    };
    const Row rows[] = {
        { "same setting", ImageFormatChoice::png, "image/png" },
        { "setting changed since", ImageFormatChoice::jpeg, "image/jpeg" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AppSettings::shared().setImageFormat(ImageFormatChoice::png);
        const ShotPtr shot = makeShot(640, 480, false, 2);
        ThumbnailItem* card = add(shot);
        // The setting may change only once the PNG bytes are ready. Otherwise the second row might
        // never meet prepared bytes in the wrong format.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return card->isDragPrepared(); }));
        AppSettings::shared().setImageFormat(row.formatAtDrag);
        const std::optional<ThumbnailDragItem> item = card->actions().dragItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->mimeType, row.mime);
        // No format is passed, so the encoding follows the setting as it is now. In the second row
        // that is JPEG, and the prepared PNG bytes would not match.
        const std::optional<EncodedImage> expected = EncodedImage::make(shot->image, false, 2);
        ASSERT_TRUE(expected);
        EXPECT_EQ(*item->data, expected->data);
        EXPECT_EQ(TestSupport::readFile(item->file), *item->data);
    }
}

TEST(ThumbnailCardGuiTest, DragImageFitsTheLimitsWithoutGrowing)
{
    // The width limit of 160 scales 400 × 40 by 0.4 to 160 × 16, and the height is then raised to
    // the minimum of 32.
    EXPECT_EQ(ThumbnailCard::dragImageSize({ 400, 40 }), QSize(160, 32));
    EXPECT_EQ(ThumbnailCard::dragImageSize({ 50, 50 }), QSize(50, 50));
    // Here the height limit of 110 is the tighter one: 110 / 300 of 400 is 146.7, rounded to 147.
    EXPECT_EQ(ThumbnailCard::dragImageSize({ 400, 300 }), QSize(147, 110));
    // An empty size must not lead to a division by zero or an empty picture; it gets the minimum
    // on both sides.
    EXPECT_EQ(ThumbnailCard::dragImageSize({ 0, 0 }), QSize(32, 32));
}
