// Recognition of images drawn at test time with the real recogniser and its installed data.
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivOCR/KeySymbolFix.h"
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"
#include "KivOCR/TesseractReader.h"
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextLayout/TextLayout.h"

#include "Platform/ImageMemory.h"
#include "Platform/ThreadPolicy.h"
#include "TestSupport.h"
#include "tests/KivOCR/support/OCRTestSupport.h"
#include "tests/KivOCR/support/RenderedText.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <malloc.h>
#include <thread>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#undef ZX_USE_UTF8

namespace {

const QStringList both { QStringLiteral("vi-VT"), QStringLiteral("en-US") };

QString readText(const QImage& image, const QStringList& languages, bool fast = false)
{
    const TextEngine::Lines lines = TextEngine::recognizeNow(image, languages, fast);
    EXPECT_TRUE(lines);
    return lines ? TextLayout::text(*lines, false, false) : QString();
}

TEST(TextRecognitionQuality, InterfaceTextReadsCloselyInBothLanguages)
{
    struct Row {
        const char* name;
        QStringList lines;
        double maxErrorRate;
    };
    const Row rows[] = {
        { "English", RenderedText::englishLines(), 0.005 },
        { "Vietnamese", RenderedText::vietnameseLines(), 0.01 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage image = RenderedText::region(row.lines, QSize(1000, 300));
        const QString read = readText(image, both);
        const double rate = RenderedText::characterErrorRate(read, row.lines.join(QLatin1Char('\n')));
        RecordProperty(row.name, QString::number(rate * 100, 'f', 2).toStdString());
        EXPECT_LT(rate, row.maxErrorRate) << read.toStdString();
    }
}

TEST(TextRecognitionQuality, TableCellsComeOutInTheirRowsAndColumns)
{
    const QList<QStringList> cells { { "Product", "Qty", "Price" }, { "Coffee", "2", "45,000" },
        { "Green tea", "1", "30,000" }, { "Croissant", "3", "75,000" } };
    QImage image(900, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int r = 0; r < cells.size(); ++r) {
            for (int c = 0; c < 3; ++c)
                painter.drawText(QPointF(30 + 320 * c, 50 + 55 * r), cells.at(r).at(c));
        }
    }
    const TextEngine::Lines lines = TextEngine::recognizeNow(image, both, false);
    ASSERT_TRUE(lines);
    const std::optional<OCRTable> table = TextLayout::detectTable(*lines);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows, cells);
}

// The overlay's live text of a selection reads on the engines a grab's reading needs: once the grab
// begins, the live reading under way ends at its next word instead of running to its end, and a
// live reading begun after that reads as always.
TEST(TextRecognitionStop, AReadingEndsWhenToldToStopAndTheNextReadsAsAlways)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage grey = TextEngine::flattenedGrey(region);
    const QString languages = TextEngine::tesseractLanguages(TextEngine::recognitionLanguages(both, false));
    const std::optional<QList<TesseractReader::Line>> whole
        = TesseractReader::read(grey, languages, TesseractReader::Layout::page);
    ASSERT_TRUE(whole);
    ASSERT_GT(whole->size(), 4);

    struct Row {
        const char* name;
        int stopAtAsk; // 0: never
        bool read;
    };
    const Row rows[] = {
        // Asked between words: the fifth ask comes while the engine is still reading.
        { "told to stop after its first words", 5, false },
        { "told to stop before it begins", 1, false },
        { "never told to stop", 0, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int asked = 0;
        const std::optional<QList<TesseractReader::Line>> lines
            = TesseractReader::read(grey, languages, TesseractReader::Layout::page,
                [&] { return ++asked == row.stopAtAsk || (row.stopAtAsk > 0 && asked > row.stopAtAsk); });
        EXPECT_EQ(lines.has_value(), row.read);
        EXPECT_GE(asked, 1);
        if (row.read) {
            ASSERT_TRUE(lines);
            EXPECT_EQ(lines->size(), whole->size());
        }
    }

    // A fast reading under way while the stop comes comes back with none; the next one reads.
    std::atomic<bool> done { false };
    TextEngine::Lines stopped;
    std::thread reading([&] {
        stopped = TextEngine::recognizeNow(RenderedText::screen(QSize(1920, 1080), nullptr), both, true);
        done = true;
    });
    while (!done) {
        TextEngine::stopFastReadings();
        std::this_thread::yield();
    }
    reading.join();
    EXPECT_FALSE(stopped) << "a stopped reading is no reading, not \"no text\"";
    const TextEngine::Lines next = TextEngine::recognizeNow(region, both, true);
    ASSERT_TRUE(next);
    EXPECT_GT(next->size(), 4);
}

// The grab's reading begins while the live reading it stopped still holds its engines: it waits
// the moment they need to come back rather than start engines of its own, each of which took as
// long as the whole reading (860 ms from the selection to the clipboard).
TEST(TextRecognitionStop, AGrabBesideAStoppedReadingStartsNoEngine)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage screen = RenderedText::screen(QSize(1920, 1080), nullptr);
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false)); // the grab's engines are up
    const int idle = TesseractReader::idleEngineCount();
    std::atomic<bool> done { false };
    std::thread live([&] {
        TextEngine::recognizeNow(screen, both, true);
        done = true;
    });
    while (!done && TesseractReader::idleEngineCount() >= idle)
        std::this_thread::yield();
    const int started = TesseractReader::startedEngineCount();
    TextEngine::stopFastReadings();
    const TextEngine::Lines lines = TextEngine::recognizeNow(region, both, false);
    live.join();
    ASSERT_TRUE(lines);
    EXPECT_GT(lines->size(), 4);
    EXPECT_EQ(TesseractReader::startedEngineCount(), started);
}

TEST(TextRecognitionBands, ALongCaptureIsReadBandByBandWithEachLineOnce)
{
    // Bands of 2400 px overlap by 160 px at 2240, 4480, 6720 and 8960; lines sit in the
    // overlaps too, and each must come out exactly once, in order.
    const QStringList words { "alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
        "india", "juliett", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo" };
    const QList<int> tops { 60, 900, 1800, 2250, 2330, 2380, 3000, 4300, 4490, 4600, 5500, 6730, 6800, 8000,
        8970, 9100, 9600, 9900 };
    QImage image(1000, 10000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QStringList expected;
    {
        QPainter painter(&image);
        QFont font(QStringLiteral("Inter"));
        font.setPixelSize(22);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < tops.size(); ++i) {
            const QString text = QStringLiteral("Section ") + words.at(i) + QStringLiteral(" of the page");
            painter.drawText(QPointF(40, tops.at(i) + 22), text);
            expected << text;
        }
    }
    const TextEngine::Observations observations = TextEngine::performObservations(image, both, true);
    ASSERT_TRUE(observations);
    QStringList read;
    for (const TextObservation& observation : *observations)
        read << observation.text.simplified();
    EXPECT_EQ(read, expected);
    EXPECT_EQ(observations->last().tile, QRectF(0, 8960, 1000, 1040));
}

TEST(TextRecognitionBarcodes, QRCodesInReadingOrder)
{
    QImage image(900, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto drawCode = [&](const std::string& payload, int x, int y) {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        writer.setMargin(2);
        writer.setEncoding(ZXing::CharacterSet::UTF8);
        const ZXing::BitMatrix matrix = writer.encode(payload, 200, 200);
        for (int my = 0; my < matrix.height(); ++my) {
            for (int mx = 0; mx < matrix.width(); ++mx)
                image.setPixel(x + mx, y + my, matrix.get(mx, my) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    };
    drawCode("https://example.com/second", 500, 40);
    drawCode("https://example.com/first", 60, 45);
    drawCode("tiếng Việt", 300, 270);
    EXPECT_EQ(TextEngine::performBarcodes(image),
        (QStringList { "https://example.com/first", "https://example.com/second", "tiếng Việt" }));
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_TRUE(TextEngine::performBarcodes(blank).isEmpty());
    EXPECT_TRUE(TextEngine::performBarcodes(QImage()).isEmpty());
}

TEST(TextRecognitionBadInput, AClearAnswerAndNeverNothingFoundWhenNotRead)
{
    EXPECT_EQ(TextEngine::recognizeNow(QImage(), both, false), std::nullopt);
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(Qt::black);
    EXPECT_EQ(TextEngine::recognizeNow(dot, both, false), QList<RecognizedLine> {});
    QImage clear(300, 120, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    EXPECT_EQ(TextEngine::recognizeNow(clear, both, false), QList<RecognizedLine> {});
    // Far beyond what can be read: refused before any pixel is converted.
    const QImage huge(30000, 30000, QImage::Format_Mono);
    if (!huge.isNull()) {
        EXPECT_EQ(TextEngine::recognizeNow(huge, both, false), std::nullopt);
    }

    const QImage text
        = RenderedText::region({ QStringLiteral("Mail test@example.com today") }, QSize(600, 60));
    const QString installed = TesseractReader::dataFolder();
    QTemporaryDir empty;
    TesseractReader::setDataFolder(empty.path());
    EXPECT_EQ(TextEngine::recognizeNow(text, both, false), std::nullopt);
    const SensitiveScanner::ScanResult unread = SensitiveScanner::scanImage(text);
    EXPECT_FALSE(unread.recognized);
    TesseractReader::setDataFolder(installed);

    const SensitiveScanner::ScanResult read = SensitiveScanner::scanImage(text);
    EXPECT_TRUE(read.recognized);
    ASSERT_EQ(read.hits.size(), 1);
    EXPECT_EQ(read.hits.first().kind, SensitiveHit::Kind::email);
    EXPECT_EQ(read.hits.first().text, QStringLiteral("test@example.com"));
    // The hit covers the address only, not the words around it.
    EXPECT_GT(read.hits.first().rect.left(), 45);
    EXPECT_LT(read.hits.first().rect.right(), 420);
}

// The warm-up leaves ready every engine a recognition reads its strips with: the first grab after
// start (eight lines, read in several strips at once) starts none of its own, and one that comes
// while the warm-up is still under way waits for its engines instead of starting more. Without
// the warm-up it would start them, each taking a second or so.
TEST(TextRecognitionWarmUp, TheFirstRecognitionFindsItsEnginesStarted)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    const auto stopEngines = [] { TesseractReader::setDataFolder(TesseractReader::dataFolder()); };

    stopEngines();
    int before = TesseractReader::startedEngineCount();
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false));
    EXPECT_GT(TesseractReader::startedEngineCount(), before) << "cold, the recognition starts engines";

    stopEngines();
    before = TesseractReader::startedEngineCount();
    TextEngine::warmUp(both, sample);
    const int warmed = TesseractReader::startedEngineCount() - before;
    EXPECT_GT(warmed, 1) << "one engine per strip read at once";
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false));
    EXPECT_EQ(TesseractReader::startedEngineCount() - before, warmed) << "after the warm-up, none";
    TextEngine::warmUp(both, sample);
    EXPECT_EQ(TesseractReader::startedEngineCount() - before, warmed) << "a second warm-up, none";

    stopEngines();
    before = TesseractReader::startedEngineCount();
    std::thread warming([&] { TextEngine::warmUp(both, sample); });
    ASSERT_TRUE(TestSupport::waitUntil([] { return TesseractReader::startingEngineCount() > 0; }));
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false));
    warming.join();
    EXPECT_EQ(TesseractReader::startedEngineCount() - before, warmed) << "during the warm-up, none more";
}

// The background index reads a screen that is half text, half photo as it reads the text alone:
// the photo costs nothing and takes nothing away. The reading runs at the lowest priority, one strip at
// a time, and waits while the user captures.
TEST(TextRecognitionBackground, ReadsTheTextBesideAPhotoAtTheLowestPriorityAfterForegroundWork)
{
    const auto [mixed, textOnly] = RenderedText::halfPhotoScreen();
    const QString expected = readText(textOnly, both);
    ASSERT_GT(expected.size(), 400);

    ForegroundWork::Hold capture = ForegroundWork::hold();
    std::atomic<bool> done { false };
    bool background = false;
    TextEngine::Lines lines;
    TextEngine::recognizeInBackground(mixed, both, [&](TextEngine::Lines read) {
        background = ThreadPolicy::isBackground();
        lines = std::move(read);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(done.load()) << "nothing is read while a capture runs";
    capture.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(120000)));
    EXPECT_TRUE(background) << "the index reads at the lowest priority";
    ASSERT_TRUE(lines);
    EXPECT_EQ(TextLayout::text(*lines, false, false), expected);
}

// A 4K page full of small text is cut into more strips than there are engines (an enlarged strip
// of a whole quarter would hold too much memory in the engine's page analysis); the index cuts it
// as a grab does and holds the same text.
TEST(TextRecognitionBackground, AFullFourKPageOfTextReadsAsAGrabReadsIt)
{
    QStringList lines;
    const QStringList en = RenderedText::englishLines();
    const QStringList vi = RenderedText::vietnameseLines();
    for (int i = 0; i < 66; ++i)
        lines << (i % 3 == 0 ? vi.at(i % vi.size()) : en.at(i % en.size()));
    const QImage page = RenderedText::region(lines, QSize(3840, 2160), 15);
    const QString expected = readText(page, both);
    EXPECT_LT(RenderedText::characterErrorRate(expected, lines.join(QLatin1Char('\n'))), 0.02);
    std::atomic<bool> done { false };
    TextEngine::Lines read;
    TextEngine::recognizeInBackground(page, both, [&](TextEngine::Lines found) {
        read = std::move(found);
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(300000)));
    ASSERT_TRUE(read);
    EXPECT_EQ(TextLayout::text(*read, false, false), expected);
}

// An application's 4K screen (a side bar beside two columns of small text) is one run of ink from
// the side bar's last items down: the index cuts it at its blank rows rather than read it whole,
// and still finds every word a grab finds, and nearly all that the screen shows.
TEST(TextRecognitionBackground, AnApplicationsFourKScreenKeepsItsWordsInTheIndex)
{
    QString shown;
    const QImage screen = RenderedText::screen(QSize(3840, 2160), &shown);
    const QString grab = readText(screen, both);
    std::atomic<bool> done { false };
    TextEngine::Lines read;
    TextEngine::recognizeInBackground(screen, both, [&](TextEngine::Lines found) {
        read = std::move(found);
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(300000)));
    ASSERT_TRUE(read);
    const QString indexed = TextLayout::text(*read, false, false);
    EXPECT_LT(RenderedText::characterErrorRate(indexed, shown), 0.04);
    const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList words = indexed.split(space, Qt::SkipEmptyParts);
    QStringList lost;
    for (const QString& word : grab.split(space, Qt::SkipEmptyParts)) {
        if (!words.contains(word))
            lost << word;
    }
    EXPECT_TRUE(lost.isEmpty()) << "words lost: " << lost.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(indexed, grab);
}

// Once a burst of grabs is over, every engine goes after the idle time: an idle program keeps
// none of their memory. The next reading starts one again.
TEST(TextRecognitionWarmUp, EveryEngineGoesAfterIdle)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TesseractReader::setIdleRelease(std::chrono::milliseconds(300));
    TextEngine::warmUp(both, sample);
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false));
    EXPECT_GT(TesseractReader::idleEngineCount(), 1) << "a grab reads its strips on several engines";

    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::idleEngineCount() == 0; }, std::chrono::milliseconds(10000)));
    const int started = TesseractReader::startedEngineCount();
    ASSERT_TRUE(TextEngine::recognizeNow(sample, both, false));
    EXPECT_GT(TesseractReader::startedEngineCount(), started);
    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::idleEngineCount() == 0; }, std::chrono::milliseconds(10000)));
    TesseractReader::setIdleRelease(std::chrono::seconds(20));
}

// The dictionaries the engines share are kept by the library beyond the engines' end, some 4 MB
// for Vietnamese and English: once the last engine has gone they go too, and the heap holds what
// it held before any engine started.
TEST(TextRecognitionWarmUp, TheLastEngineTakesTheDictionariesWithIt)
{
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    const QImage grey = TextEngine::flattenedGrey(sample);
    const QString codes = TextEngine::tesseractLanguages(TextEngine::recognitionLanguages(both, false));
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TesseractReader::setIdleRelease(std::chrono::milliseconds(200));
    ASSERT_FALSE(TesseractReader::installedLanguages().isEmpty()); // the library is in
    // Engines an earlier test let go may still be being taken apart on a worker.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(500));
    const auto inUse = [] { return static_cast<double>(mallinfo2().uordblks) / (1024 * 1024); };
    const double before = inUse();
    ASSERT_TRUE(TesseractReader::read(grey, codes, TesseractReader::Layout::singleLine));
    const double withEngine = inUse();
    EXPECT_GT(withEngine - before, 10.0) << "an engine's tables, dictionaries included";
    // The engines go on a worker thread, the dictionaries after them.
    EXPECT_TRUE(
        TestSupport::waitUntil([&] { return inUse() - before < 1.5; }, std::chrono::milliseconds(10000)))
        << inUse() - before << " MB left of " << withEngine - before;
    EXPECT_EQ(TesseractReader::idleEngineCount(), 0);
    TesseractReader::setIdleRelease(std::chrono::seconds(20));
}

// The launch brings the recogniser in with one engine and keeps nothing of it: the heap holds what
// it held before (the engine and its dictionaries were some 30 MB of the idle program). A text
// grab, as it begins, starts the engines its strips are read on, and its reading starts none.
TEST(TextRecognitionWarmUp, TheLaunchKeepsNoEngineAndAGrabStartsItsOwn)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    KeySymbolFix::templates(); // built once for the process, by whichever comes first
    const auto inUse = [] {
        const struct mallinfo2 heap = mallinfo2();
        return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
    };
    const double heapBefore = inUse();
    int before = TesseractReader::startedEngineCount();
    TextEngine::warmUp(both, sample, TextEngine::WarmFor::launch);
    EXPECT_EQ(TesseractReader::startedEngineCount() - before, 1);
    EXPECT_EQ(TesseractReader::idleEngineCount(), 0);
    EXPECT_LT(inUse() - heapBefore, 1.5) << "MB left of the launch's engine";

    TextEngine::prepareForGrab(both);
    // The engines start on workers, which a busy machine may keep waiting for many seconds: the
    // time limit only ends a test that fails.
    ASSERT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::startingEngineCount() == 0 && TesseractReader::idleEngineCount() > 1; },
        std::chrono::seconds(120)))
        << "idle " << TesseractReader::idleEngineCount();
    before = TesseractReader::startedEngineCount();
    ASSERT_TRUE(TextEngine::recognizeNow(region, both, false));
    EXPECT_EQ(TesseractReader::startedEngineCount(), before) << "the grab reads on the engines started";
}

// An engine is handed out again in the order it was put back, most recent first: readings one
// after another (the index's strips) keep one engine busy and leave the warm-up's others idle, so
// they go after the idle time even while the readings go on. Taken in turn, each of them would be
// used again before its idle time was over and all of them would be held for good.
TEST(TextRecognitionWarmUp, SpareEnginesGoWhileReadingsFollowEachOther)
{
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    const QImage grey = TextEngine::flattenedGrey(sample);
    const QString codes = TextEngine::tesseractLanguages(TextEngine::recognitionLanguages(both, false));
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TesseractReader::setIdleRelease(std::chrono::milliseconds(400));
    TextEngine::warmUp(both, sample);
    ASSERT_GT(TesseractReader::idleEngineCount(), 1);
    const int started = TesseractReader::startedEngineCount();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            EXPECT_TRUE(TesseractReader::read(grey, codes, TesseractReader::Layout::singleLine));
            return TesseractReader::idleEngineCount() == 1;
        },
        std::chrono::milliseconds(8000)))
        << "engines left: " << TesseractReader::idleEngineCount();
    EXPECT_EQ(TesseractReader::startedEngineCount(), started);
    TesseractReader::setIdleRelease(std::chrono::seconds(20));
}

// The index reads on one engine; when it starts, the others a launch warm-up left ready go at
// once rather than after their idle time, which a burst of captures would spend beside them.
TEST(TextRecognitionWarmUp, TheIndexLetsTheWarmUpsSpareEnginesGo)
{
    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TextEngine::warmUp(both, sample);
    ASSERT_GT(TesseractReader::idleEngineCount(), 1);
    const int started = TesseractReader::startedEngineCount();
    std::atomic<bool> done { false };
    TextEngine::Lines read;
    TextEngine::recognizeInBackground(region, both, [&](TextEngine::Lines found) {
        read = std::move(found);
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(TesseractReader::idleEngineCount(), 1);
    EXPECT_EQ(TesseractReader::startedEngineCount(), started) << "it reads on the warm engine";
    ASSERT_TRUE(read);
    EXPECT_EQ(TextLayout::text(*read, false, false), readText(region, both)) << "and reads as a grab";
}

// Once the index has nothing left to read, the engine it read on goes at once rather than after
// the idle time: its working memory, grown by whole screens, is not kept through the quiet after a
// burst. The engines a grab's warm-up started stay for the grab.
TEST(TextRecognitionWarmUp, TheIndexsEngineGoesWhenItsRunEnds)
{
    const QImage screen = RenderedText::region(RenderedText::englishLines(), QSize(1600, 300));
    const QImage sample = RenderedText::region({ QStringLiteral("Vantle 2026") }, QSize(240, 48), 26);
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TextEngine::warmUp(both, sample);
    std::atomic<bool> done { false };
    TextEngine::recognizeInBackground(screen, both, [&](TextEngine::Lines) { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(60000)));
    ASSERT_EQ(TesseractReader::idleEngineCount(), 1);

    TextEngine::backgroundReadingDone();
    // Well within the idle time (20 s) after which it would go anyway.
    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::idleEngineCount() == 0; }, std::chrono::milliseconds(8000)));

    TextEngine::warmUp(both, sample);
    const int warm = TesseractReader::idleEngineCount();
    const int warmedUp = TesseractReader::startedEngineCount();
    TextEngine::backgroundReadingDone();
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(1000));
    EXPECT_EQ(TesseractReader::idleEngineCount(), warm) << "the warm-up's engines stay for the grab";
    ASSERT_TRUE(TextEngine::recognizeNow(sample, both, false));
    EXPECT_EQ(TesseractReader::startedEngineCount(), warmedUp) << "the kept engines read";
}

// A burst of captures leaves several screens' worth of memory kept for the next capture; the
// index reads once the captures are over, and gives it back first, the last screen's worth too
// before the page analysis, so that the analysis never comes on top of it.
TEST(TextRecognitionBackground, TheIndexGivesBackTheMemoryKeptForCapturesBeforeItReads)
{
    {
        QList<QImage> screens;
        for (int i = 0; i < 3; ++i)
            screens.append(ImageMemory::image(1920, 1080, QImage::Format_RGB32));
    }
    // The spare that follows the last fresh screen comes a moment later.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(800));
    const std::size_t screen = std::size_t(1920) * 1080 * 4;
    ASSERT_GE(ImageMemory::keptBytes(), 3 * screen);

    const QImage region = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    std::atomic<bool> done { false };
    TextEngine::recognizeInBackground(region, both, [&](TextEngine::Lines) { done = true; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.load(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(ImageMemory::keptBytes(), 0u);
}

// While the user captures, the index holds no engine: the one it read on goes at once, not after
// its idle time, and the reading waits for the user's pause, then reads as a grab would.
TEST(TextRecognitionBackground, WhileTheUserCapturesTheIndexHoldsNoEngineAndReadsOnAfterAPause)
{
    const QImage screen = RenderedText::region(RenderedText::englishLines(), QSize(1000, 300));
    const QString expected = readText(screen, both);
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    const auto readInBackground = [&](std::atomic<bool>& done, TextEngine::Lines& lines) {
        TextEngine::recognizeInBackground(screen, both, [&](TextEngine::Lines read) {
            lines = std::move(read);
            done = true;
        });
    };
    std::atomic<bool> first { false };
    TextEngine::Lines lines;
    readInBackground(first, lines);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return first.load(); }, std::chrono::milliseconds(60000)));
    ASSERT_EQ(TesseractReader::idleEngineCount(), 1) << "the index's engine waits for its next shot";

    const std::chrono::milliseconds standard = ForegroundWork::pauseSpan();
    ForegroundWork::setPauseSpan(std::chrono::hours(1));
    ForegroundWork::Hold capture = ForegroundWork::hold();
    std::atomic<bool> second { false };
    readInBackground(second, lines);
    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::idleEngineCount() == 0; }, std::chrono::milliseconds(10000)))
        << "the engine stayed while the user captures";
    capture.reset();
    EXPECT_FALSE(second.load()) << "it read before the user paused";
    ForegroundWork::setPauseSpan(std::chrono::milliseconds(0));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return second.load(); }, std::chrono::milliseconds(60000)));
    ForegroundWork::setPauseSpan(standard);
    ASSERT_TRUE(lines);
    EXPECT_EQ(TextLayout::text(*lines, false, false), expected);
}

} // namespace
