// The text-grab road from a region outcome to the clipboard, the recent-text history and the
// panel, over a recogniser and code reader double.
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/OCRController.h"
#include "KivOCR/TextGrab/ResultHUDController.h"

#include "tests/KivOCR/support/OCRTestSupport.h"
#include "tests/KivOCR/support/TextGrabDoubles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

namespace {

// An image whose width names the lines the recogniser double reads in it.
QImage keyedImage(int key)
{
    // The width is the key the recogniser and code reader doubles look up, so two images with the
    // same key read alike. The height of 40 is fixed and plays no part in the lookup.
    QImage image(key, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Drives a real OCRController whose outside effects are lambdas writing into the fields below.
// handleGrab leaves its recognition work in queued, drain runs it on the test's own thread, and
// the test then reads what was copied, stored, delivered or shown. Because nothing runs until
// drain, a test can also look at the state between the start of a grab and its reading.
class OCRControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AppSettings is shared by the whole process and several tests change it, so every value
        // the tests depend on is set again here before the controller is built.
        AppSettings& settings = AppSettings::shared();
        settings.setOcrLastMode(OCRResultMode::text);
        settings.setOcrJoinLines(true);
        settings.setOcrKeepLayout(false);
        settings.setOcrFixVietnamese(false);
        settings.setTableFormat(QStringLiteral("tsv"));
        settings.setOcrLanguages({});
        makeController(fakeServices());
    }
    void TearDown() override
    {
        // Closes a panel that a test left open while the doubles behind it still exist.
        if (controller)
            controller->closePanel();
    }

    // The lambdas capture this, so the services belong to one fixture and must not be used after
    // it is gone. A test that needs another service takes this set, changes it and passes it to
    // makeController.
    OCRController::Services fakeServices()
    {
        OCRController::Services s;
        // A width without an entry yields an engaged optional holding an empty list: a reading
        // that worked and found nothing, not one that failed.
        s.recognize = [this](const QImage& image, const QStringList& languages, bool fast) {
            recognised.append({ image.width(), fast });
            lastLanguages = languages;
            return std::optional<QList<RecognizedLine>>(regionLines.value(image.width()));
        };
        s.barcodes = [this](const QImage& image) {
            QList<TextEngine::Barcode> found;
            // A payload without an entry in codeBoxes gets a null rectangle, so no recognised line
            // can lie on it.
            for (const QString& payload : codes.value(image.width()))
                found.append({ payload, codeBoxes.value(payload) });
            return found;
        };
        // Hands the table back unchanged and counts the call, so a test can tell whether the
        // second reading of empty cells was asked for without its content changing.
        s.refillEmptyCells = [this](const OCRTable& table, const QImage&, const QStringList&) {
            ++refills;
            return table;
        };
        // One default item for a text containing "https" and none otherwise, which is enough to
        // see from the list's size whether the extraction ran on the right text.
        s.extractInfo = [](const QString& text) {
            return text.contains(QStringLiteral("https")) ? QList<InfoItem> { InfoItem {} }
                                                          : QList<InfoItem> {};
        };
        s.translationTarget = [](const QString&) { return QStringLiteral("vi"); };
        // Stores the work instead of starting a thread. The order of events is therefore fixed,
        // and a grab counts as running until the test calls drain.
        s.background = [this](std::function<void()> work) { queued.append(std::move(work)); };
        s.prewarm = [this](const QStringList&) { ++prewarms; };
        // Time comes from the doubles' clock, which stands still until a test advances it.
        s.now = [this] { return doubles.clock.now(); };
        s.showScanIndicator = [this](const QRectF& rect) { scans.append(rect); };
        s.hideScanIndicator = [] {};
        s.recordHistory = [this](const ShotPtr& shot) { recorded.append(shot); };
        s.onOCRCompleted = [this](const QString& text) { completed.append(text); };
        // A pointer and not a copy: a test may change doubles.services after the controller is
        // built and the controller sees the change.
        s.grab = &doubles.services;
        return s;
    }

    void makeController(OCRController::Services services)
    {
        // Destroys the old controller before the new one is built. Assigning alone would build the
        // new one first, and for a moment two stores would stand over the same history file.
        controller.reset();
        controller = std::make_unique<OCRController>(std::move(services),
            std::make_unique<OCRHistoryStore>(folder.filePath(QStringLiteral("ocr-history.json"))));
        // The connection ends with the controller that sends the signal. The session pointers are
        // collected without ownership; the tests use just the length of the list.
        QObject::connect(
            controller.get(), &OCRController::delivered, [this](OCRSession* s) { delivered.append(s); });
    }

    // Runs the queued recognition work and the main-thread hops until nothing is left.
    void drain()
    {
        // The limit of 50 rounds turns a controller that never finishes into failing expectations
        // instead of a test that hangs.
        for (int round = 0; round < 50; ++round) {
            // Events go first because they may queue more work or end the run; the check that
            // follows is then made on the current state. Both conditions are needed: the queue may
            // be empty while a result still waits for its hop to the main thread.
            QCoreApplication::processEvents();
            if (queued.isEmpty() && !controller->isRunning())
                break;
            // An item may append further work while it runs, so the round works on a copy and
            // leaves new items in queued for the next one.
            const auto work = queued;
            queued.clear();
            for (const auto& item : work)
                item();
        }
        // Delivers what was posted since the last pass, as when the loop stops at its limit
        // straight after running work.
        QCoreApplication::processEvents();
    }

    // Builds one image per key, in the order given, so grabOf({ 300, 301 }) is a grab of two
    // regions. Keeping the image and pasting directly stay at their defaults; a test that wants
    // them sets them on the result.
    RegionGrab grabOf(QList<int> keys, OCRCaptureMode mode = OCRCaptureMode::area)
    {
        RegionGrab grab;
        for (int key : keys)
            grab.images.append(keyedImage(key));
        grab.scale = 2;
        grab.rect = QRectF(100, 100, 300, 60);
        grab.mode = mode;
        grab.context.appName = QStringLiteral("Notes");
        return grab;
    }

    // The folder and the doubles are declared before the controller and so destroyed after it: its
    // store writes into the one and its services point into the other.
    QTemporaryDir folder;
    TextGrabDoubles doubles;
    std::unique_ptr<OCRController> controller;
    // Both lookups are keyed by image width, and a missing key means nothing is found in that
    // image.
    QHash<int, QList<RecognizedLine>> regionLines;
    QHash<int, QStringList> codes;
    // Where a code lies in its image; none: nowhere near the text.
    QHash<QString, QRectF> codeBoxes;
    // The width of each image read and whether the fast level was asked for, in the order of
    // reading.
    QList<std::pair<int, bool>> recognised;
    QStringList lastLanguages;
    QList<std::function<void()>> queued;
    QList<QRectF> scans;
    QList<ShotPtr> recorded;
    QStringList completed;
    QList<OCRSession*> delivered;
    int refills = 0;
    int prewarms = 0;
};

} // namespace

// The plain path: the text is copied as soon as it is read, and the later result step sees that
// its text is the same and leaves the clipboard alone.
TEST_F(OCRControllerTest, TextReachesTheClipboardEarlyAndOnlyOnce)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("Hello world"), 0, 0, 200, 20) };
    controller->handleGrab(grabOf({ 300 }));
    // Checked before drain: the indicator appears within handleGrab itself, ahead of any reading.
    ASSERT_EQ(scans.size(), 1);
    drain();
    ASSERT_EQ(doubles.copies.size(), 1) << "the result step does not copy the same text again";
    EXPECT_EQ(doubles.copies[0].text, QStringLiteral("Hello world"));
    EXPECT_FALSE(doubles.copies[0].hasPNG);
    ASSERT_EQ(controller->store().items.size(), 1);
    EXPECT_EQ(controller->store().items[0].kind, OCRHistoryKind::text);
    EXPECT_EQ(controller->store().items[0].appName, QStringLiteral("Notes"));
    EXPECT_EQ(controller->store().items[0].lineCount, 1);
    EXPECT_EQ(completed, QStringList { QStringLiteral("Hello world") });
    EXPECT_TRUE(recorded.isEmpty());
    // SetUp leaves the language setting empty, so the list seen here was filled in by the
    // controller. Live text passes the empty list on instead.
    EXPECT_EQ(lastLanguages, OCRController::accurateLanguages()) << "the grab reads at the accurate level";
    EXPECT_FALSE(recognised[0].second);
    ASSERT_TRUE(controller->hud().isShown());
    EXPECT_EQ(controller->hud().session()->targetLanguage, QStringLiteral("vi"));
    EXPECT_FALSE(controller->isRunning());
}

TEST_F(OCRControllerTest, TableModeCopiesTheTableOnce)
{
    AppSettings::shared().setOcrLastMode(OCRResultMode::table);
    // Six lines forming a grid of three rows and two columns: x is 0 or 200, and y is 0, 30 or 60.
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("Item"), 0, 0, 80, 20),
        OCRTestSupport::line(QStringLiteral("Qty"), 200, 0, 80, 20),
        OCRTestSupport::line(QStringLiteral("Tea"), 0, 30, 80, 20),
        OCRTestSupport::line(QStringLiteral("2"), 200, 30, 80, 20),
        OCRTestSupport::line(QStringLiteral("Rice"), 0, 60, 80, 20),
        OCRTestSupport::line(QStringLiteral("5"), 200, 60, 80, 20) };
    controller->handleGrab(grabOf({ 300 }));
    drain();
    ASSERT_EQ(doubles.copies.size(), 1) << "no early copy in table mode";
    // The tabs come from the "tsv" format chosen in SetUp. Trimming makes the comparison
    // independent of a line break at the end.
    EXPECT_EQ(doubles.copies[0].text.trimmed(), QStringLiteral("Item\tQty\nTea\t2\nRice\t5"));
    ASSERT_EQ(controller->store().items.size(), 1);
    EXPECT_EQ(controller->store().items[0].kind, OCRHistoryKind::table);
    EXPECT_EQ(refills, 1) << "a single region's table reads its empty cells again";
}

TEST_F(OCRControllerTest, ARepairedTextIsCopiedAgain)
{
    AppSettings::shared().setOcrFixVietnamese(true);
    // Both vowels carry a tone mark, and the repair leaves only the one under the second.
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("hòạt"), 0, 0, 100, 20) };
    controller->handleGrab(grabOf({ 300 }));
    drain();
    // The early copy goes out before the repair. The finished text differs from it, so it has to
    // replace it on the clipboard; the history receives just the finished text.
    ASSERT_EQ(doubles.copies.size(), 2);
    EXPECT_EQ(doubles.copies[0].text, QStringLiteral("hòạt"));
    EXPECT_EQ(doubles.copies[1].text, QStringLiteral("hoạt"));
    ASSERT_EQ(controller->store().items.size(), 1);
    EXPECT_EQ(controller->store().items[0].text, QStringLiteral("hoạt"));
}

TEST_F(OCRControllerTest, RegionsJoinAsTheSettingSays)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("First"), 0, 0, 100, 20) };
    // An empty region in the middle: it must not add a separator of its own, or the joined text
    // would show a gap where nothing was read.
    regionLines[301] = {};
    regionLines[302] = { OCRTestSupport::line(QStringLiteral("Second"), 0, 0, 100, 20) };
    struct Row {
        const char* name;
        bool join;
        QString early;
    };
    const Row rows[] = { { "join off", false, QStringLiteral("First\nSecond") },
        { "join on", true, QStringLiteral("First\n\nSecond") } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The controller was built while the setting was on, yet the first row expects it off, so
        // the setting has to be read anew for each grab.
        AppSettings::shared().setOcrJoinLines(row.join);
        doubles.copies.clear();
        refills = 0;
        controller->handleGrab(grabOf({ 300, 301, 302 }));
        drain();
        ASSERT_FALSE(doubles.copies.isEmpty());
        // Looks at the first copy because the early text must already follow the setting, whether
        // or not another copy comes after it.
        EXPECT_EQ(doubles.copies[0].text, row.early);
        EXPECT_EQ(refills, 0) << "several regions never refill cells";
    }
}

TEST_F(OCRControllerTest, CodesWithoutTextMakeAQRResult)
{
    // An image without text. The payloads then become the result themselves, one per line in the
    // order they were found.
    regionLines[300] = {};
    codes[300] = { QStringLiteral("https://example.org"), QStringLiteral("TEL:123") };
    controller->handleGrab(grabOf({ 300 }));
    drain();
    ASSERT_EQ(doubles.copies.size(), 1);
    EXPECT_EQ(doubles.copies[0].text, QStringLiteral("https://example.org\nTEL:123"));
    ASSERT_EQ(controller->store().items.size(), 1);
    EXPECT_EQ(controller->store().items[0].kind, OCRHistoryKind::qr);
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_TRUE(controller->hud().session()->isQR);
    EXPECT_FALSE(controller->hud().session()->infoPending) << "the information is there at once";
    // The copied text contains "https", for which the extractInfo double gives exactly one item.
    EXPECT_EQ(controller->hud().session()->info.size(), 1);
}

// Codes are read beside the text on every grab; what the recogniser made of a code (it reads the
// modules as words) never reaches the clipboard.
TEST_F(OCRControllerTest, WordsReadOnACodeGiveWayToItsPayload)
{
    const QString payload = QStringLiteral("https://pay.example.com/48213");
    codes[300] = { payload };
    // The box covers x 0 to 100 and y 0 to 40. The invented line spans 8 to 92 and 6 to 34, wholly
    // inside it, while the caption starts at x 140 and so is kept.
    codeBoxes[payload] = QRectF(0, 0, 100, 40);
    const RecognizedLine invented = OCRTestSupport::line(QStringLiteral("ches „+ F [el ar!"), 8, 6, 84, 28);
    const RecognizedLine caption = OCRTestSupport::line(QStringLiteral("Scan to pay"), 140, 10, 120, 20);
    struct Row {
        const char* name;
        QList<RecognizedLine> lines;
        QString copied;
        OCRHistoryKind kind;
        bool isQR;
    };
    const Row rows[] = {
        { "only the code", { invented }, payload, OCRHistoryKind::qr, true },
        { "the code and its caption", { invented, caption }, QStringLiteral("Scan to pay"),
            OCRHistoryKind::text, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        regionLines[300] = row.lines;
        doubles.copies.clear();
        controller->handleGrab(grabOf({ 300 }));
        drain();
        ASSERT_FALSE(doubles.copies.isEmpty());
        // Every copy is checked and not just the last, since an early copy of the raw reading
        // would otherwise go unnoticed once the final text replaced it.
        for (const TextGrabDoubles::Copy& copy : doubles.copies)
            EXPECT_FALSE(copy.text.contains(QStringLiteral("ches"))) << "no invented words, not even early";
        EXPECT_EQ(doubles.lastCopy(), row.copied);
        ASSERT_FALSE(controller->store().items.isEmpty());
        // The newest item comes first, so this is the current row's result even though the second
        // row finds the first row's item still in the store.
        EXPECT_EQ(controller->store().items.first().kind, row.kind);
        ASSERT_TRUE(controller->hud().session());
        EXPECT_EQ(controller->hud().session()->isQR, row.isQR);
        // The payload stays with the session in both rows, also when the caption makes the result
        // a text.
        EXPECT_EQ(controller->hud().session()->qrPayloads, QStringList { payload });
        controller->closePanel();
    }
}

TEST_F(OCRControllerTest, NothingFoundIsSaidAndNothingIsKept)
{
    struct Row {
        const char* name;
        OCRCaptureMode mode;
        QString title;
        std::optional<QString> subtitle;
        int recognitions;
        int scans;
    };
    // The QR grab reads codes alone, so it expects neither a recognition nor a scan indicator; the
    // area grab expects one of each.
    const Row rows[] = {
        { "QR grab without a code", OCRCaptureMode::qr, QStringLiteral("No QR code or barcode found"),
            std::nullopt, 0, 0 },
        { "text grab over an empty area", OCRCaptureMode::area, QStringLiteral("No text found"),
            QStringLiteral("Try a larger area or press L to change the language."), 1, 1 },
    };
    // One line holding nothing but blanks, which has to count as no text although the recogniser
    // did return a line.
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("   "), 0, 0, 100, 20) };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        doubles.toasts.clear();
        recognised.clear();
        scans.clear();
        controller->handleGrab(grabOf({ 300 }, row.mode));
        drain();
        ASSERT_EQ(doubles.toasts.size(), 1);
        EXPECT_EQ(doubles.toasts[0].title, row.title);
        EXPECT_EQ(doubles.toasts[0].subtitle, row.subtitle);
        EXPECT_EQ(recognised.size(), row.recognitions);
        EXPECT_EQ(scans.size(), row.scans);
        // Copies and history are not cleared between the rows, so both must still be empty after
        // the second grab.
        EXPECT_TRUE(doubles.copies.isEmpty());
        EXPECT_TRUE(controller->store().items.isEmpty());
        EXPECT_FALSE(controller->hud().isShown());
    }
}

TEST_F(OCRControllerTest, AKeptImageGoesWithTheTextAndIntoTheHistoryOnce)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("With image"), 0, 0, 100, 20) };
    regionLines[301] = { OCRTestSupport::line(QStringLiteral("Second"), 0, 0, 100, 20) };
    // Two regions, to show that the history takes one picture for the whole grab and not one per
    // region.
    RegionGrab grab = grabOf({ 300, 301 });
    grab.keepImage = true;
    controller->handleGrab(grab);
    drain();
    // Text and image travel in a single copy; putting them on the clipboard one after the other
    // would show up here as two.
    ASSERT_EQ(doubles.copies.size(), 1);
    EXPECT_TRUE(doubles.copies[0].hasPNG);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded[0]->image.width(), 300) << "the first region's image";
    EXPECT_EQ(recorded[0]->sourceRect, grab.rect);
    EXPECT_EQ(recorded[0]->context.appName, QStringLiteral("Notes"));
}

TEST_F(OCRControllerTest, AGrabWhileOneRunsIsDropped)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("First"), 0, 0, 100, 20) };
    regionLines[301] = { OCRTestSupport::line(QStringLiteral("Second"), 0, 0, 100, 20) };
    controller->handleGrab(grabOf({ 300 }));
    // The first grab's work still waits in queued, so the controller is running and refuses this
    // one. It is not remembered either: after drain just the first result has been delivered.
    controller->handleGrab(grabOf({ 301 }));
    EXPECT_EQ(scans.size(), 1) << "the dropped grab shows no indicator";
    drain();
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(doubles.lastCopy(), QStringLiteral("First"));
    controller->handleGrab(grabOf({ 301 }));
    drain();
    EXPECT_EQ(doubles.lastCopy(), QStringLiteral("Second")) << "the next one runs once the first is done";
}

TEST_F(OCRControllerTest, PastingDirectlyShowsNoPanel)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("Paste me"), 0, 0, 100, 20) };
    RegionGrab grab = grabOf({ 300 });
    grab.pasteDirectly = true;
    controller->handleGrab(grab);
    drain();
    EXPECT_FALSE(controller->hud().isShown());
    EXPECT_EQ(doubles.reactivations, 1);
    // The paste waits for this delay after the other application has been brought back. Advancing
    // the clock passes the delay without any real waiting.
    doubles.clock.advance(OCRSession::pasteDelaySeconds);
    EXPECT_EQ(doubles.pastes, 1);

    // Set on the running controller, which sees it through the pointer in its services. The same
    // grab still asks for a direct paste, but now the panel opens.
    doubles.services.isSandboxed = [] { return true; };
    controller->handleGrab(grab);
    drain();
    EXPECT_TRUE(controller->hud().isShown()) << "the sandboxed build shows the panel instead";
}

TEST_F(OCRControllerTest, LiveTextRunsOneAndKeepsOnlyTheNewestWaiting)
{
    regionLines[10] = { OCRTestSupport::line(QStringLiteral("A"), 0, 0, 10, 10) };
    regionLines[11] = { OCRTestSupport::line(QStringLiteral("B"), 0, 0, 10, 10) };
    regionLines[12] = { OCRTestSupport::line(QStringLiteral("C"), 0, 0, 10, 10) };
    QStringList answered;
    const auto request = [&](int key) {
        controller->liveText(
            keyedImage(key), [&answered](QList<RecognizedLine> lines, std::optional<QString> hint) {
                // An empty answer would add an empty string, because value(0) gives a default line
                // when the list has none.
                answered.append(lines.value(0).text);
                EXPECT_FALSE(hint);
            });
    };
    request(10);
    request(11);
    // The first request is taken up at once, the second waits, and the third takes the second's
    // place. The replaced request gets no answer at all, so the answers are A and C and two images
    // are read.
    request(12);
    drain();
    EXPECT_EQ(answered, (QStringList { QStringLiteral("A"), QStringLiteral("C") }));
    ASSERT_EQ(recognised.size(), 2);
    EXPECT_TRUE(recognised[0].second) << "live text reads at the fast level";
    EXPECT_TRUE(lastLanguages.isEmpty()) << "the setting as it is: the engine maps an empty list";

    // From another thread: the same, one main-queue hop later.
    std::thread([&] { request(11); }).join();
    // The thread has been joined, so its request is already posted; the first event pass in drain
    // brings it to the controller.
    drain();
    EXPECT_EQ(answered.last(), QStringLiteral("B"));
}

// Once the selection is made its live text is of no use, and reading it takes the cores the grab's
// reading needs: the live reading under way is told to stop, the one waiting is answered empty and
// never read.
TEST_F(OCRControllerTest, AGrabStopsTheLiveTextAndDropsTheWaitingRequest)
{
    // stopLiveText is not among the fixture's services, so this test adds it and builds the
    // controller again.
    OCRController::Services services = fakeServices();
    int stops = 0;
    services.stopLiveText = [&] { ++stops; };
    makeController(services);
    regionLines[10] = { OCRTestSupport::line(QStringLiteral("A"), 0, 0, 10, 10) };
    regionLines[11] = { OCRTestSupport::line(QStringLiteral("B"), 0, 0, 10, 10) };
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("Grabbed"), 0, 0, 100, 20) };
    QStringList answered;
    // The first request becomes the reading under way and the second the one waiting.
    for (const int key : { 10, 11 })
        controller->liveText(
            keyedImage(key), [&answered](QList<RecognizedLine> lines, std::optional<QString>) {
                answered.append(lines.isEmpty() ? QStringLiteral("(none)") : lines.first().text);
            });
    controller->handleGrab(grabOf({ 300 }));
    EXPECT_EQ(stops, 1);
    // Compared before drain: the empty answer comes from within handleGrab. A request replaced by
    // a newer one goes unanswered, but one dropped by a grab is told so.
    EXPECT_EQ(answered, QStringList { QStringLiteral("(none)") })
        << "the waiting request is answered at once";
    drain();
    EXPECT_EQ(doubles.lastCopy(), QStringLiteral("Grabbed"));
    EXPECT_FALSE(recognised.contains(std::pair<int, bool> { 11, true }))
        << "the waiting request is never read";
    // The reading under way still answers, since the double only counts the stop. With the empty
    // answer for the waiting request that makes two.
    EXPECT_EQ(answered.size(), 2);
}

TEST_F(OCRControllerTest, TableHintNamesColumnsAndRows)
{
    OCRTable table;
    // The rows are uneven on purpose: the first has three cells and the others one, and the hint
    // still speaks of three columns.
    table.rows = { { "a", "b", "c" }, { "d" }, { "e" }, { "f" }, { "g" } };
    {
        // The block ends the English scope before the Vietnamese one begins, so the two do not
        // overlap.
        OCRTestSupport::LanguageScope english(AppLanguage::en);
        EXPECT_EQ(OCRController::tableHint(table), QStringLiteral("Table detected: 3 columns × 5 rows"));
    }
    OCRTestSupport::LanguageScope vietnamese(AppLanguage::vi);
    EXPECT_EQ(OCRController::tableHint(table), QStringLiteral("Nhận ra bảng 3 cột × 5 dòng"));
}

TEST_F(OCRControllerTest, StartingNeedsARegionSourceAndClosesTheOldPanel)
{
    regionLines[300] = { OCRTestSupport::line(QStringLiteral("Old"), 0, 0, 100, 20) };
    controller->handleGrab(grabOf({ 300 }));
    drain();
    ASSERT_TRUE(controller->hud().isShown());

    // No selectRegion has been set yet, so starting has nowhere to get a region from. It must say
    // so before it touches the panel.
    controller->start(OCRCaptureMode::area);
    ASSERT_EQ(doubles.toasts.size(), 1);
    EXPECT_EQ(doubles.toasts[0].title, QStringLiteral("Text capture is not available"));
    EXPECT_TRUE(controller->hud().isShown()) << "the open panel stays";

    QList<OCRCaptureMode> asked;
    controller->selectRegion = [&](OCRCaptureMode mode, OCRController::RegionCompletion done) {
        asked.append(mode);
        // Answers at once with no region, as when the user cancels the selection.
        done(std::nullopt);
    };
    controller->start(OCRCaptureMode::qr);
    EXPECT_FALSE(controller->hud().isShown());
    EXPECT_EQ(prewarms, 0) << "a QR grab needs no recogniser";
    controller->start(OCRCaptureMode::area);
    EXPECT_EQ(prewarms, 1);
    drain();
    EXPECT_EQ(asked, (QList<OCRCaptureMode> { OCRCaptureMode::qr, OCRCaptureMode::area }));
    // The one delivery is that of the first grab; neither of the two cancelled starts adds
    // another.
    EXPECT_TRUE(delivered.size() == 1) << "a cancelled selection does nothing";
}

TEST_F(OCRControllerTest, RecentTextFiltersIgnoringCaseAndMarksAndCopiesWithoutChange)
{
    OCRHistoryItem accented;
    accented.id = QUuid::createUuid();
    accented.date = QDateTime::currentDateTimeUtc();
    accented.text = QStringLiteral("Tiếng Việt rất hay");
    // Copies of the item before, so each needs its own id for the removal by id below to take one
    // item. The last one also has to drop the application name it inherited.
    OCRHistoryItem app = accented;
    app.id = QUuid::createUuid();
    app.text = QStringLiteral("plain");
    app.appName = QStringLiteral("VIET Reader");
    OCRHistoryItem other = app;
    other.id = QUuid::createUuid();
    other.text = QStringLiteral("nothing");
    other.appName.reset();
    // Assigned directly and not through add, so the items stay just as they are written here.
    controller->store().items = { accented, app, other };
    // The query is trimmed to "viet". It matches "Việt" in the first item's text and "VIET" in the
    // second one's application name; the third has neither.
    EXPECT_EQ(controller->filteredHistoryItems(QStringLiteral("  viet \t")).size(), 2);
    // A query of blanks alone is no filter, so all three items come back.
    EXPECT_EQ(controller->filteredHistoryItems(QStringLiteral(" \t ")).size(), 3);

    QStringList toasts;
    // This callback belongs to the whole process and captures a local list by reference. The last
    // line of the test replaces it, so that no later toast reaches a list that is gone.
    Kiv::shared().toast = [&](const QString& title, std::optional<QString> subtitle, KivMood) {
        toasts.append(title + QStringLiteral(" / ") + subtitle.value_or(QString()));
    };
    controller->copyHistoryItem(accented);
    EXPECT_EQ(doubles.lastCopy(), accented.text);
    EXPECT_EQ(toasts, QStringList { QStringLiteral("Copied / Tiếng Việt rất hay") });
    // Copying an item from the history must not add it again; the removal that follows then takes
    // away exactly one.
    EXPECT_EQ(controller->store().items.size(), 3);
    controller->removeHistoryItem(app.id);
    EXPECT_EQ(controller->store().items.size(), 2);
    Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
}
