// The clipboard on a real X server. What another application pastes is read by a second process
// (this same program, running only ClipboardReader.Report), so every answer crosses the X
// selection protocol just as a paste into another program does.
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Clipboard/ClipboardImage.h"
#include "KivKit/Image/ImageCodec.h"
#include "Platform/MainQueue.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Carries the report folder's path to the second process. Its being set is also what makes the
// reader test act, so both sides must use this one name.
const char* const reportFolderVariable = "VANTLE_CLIPBOARD_REPORT";

// What the second process found on the clipboard.
struct Report {
    // Stays false when the folder, the run or the reader's exit code failed, and the other fields
    // then keep their empty defaults. A test that expects no image must check this first, or a
    // failed read would pass for an empty clipboard.
    bool finished = false;
    QStringList formats;
    QString text;
    QByteArray png;
    // Empty when the reader wrote no image file, that is, when Clipboard::readImage() found no
    // image in that process.
    std::optional<QImage> image;
    bool imageIsTransparent = false;
};

// Starts this program again with the report variable set, waits for it to exit and loads the files
// it left. All of them are read into memory before returning, because the folder is deleted
// together with the QTemporaryDir.
Report readFromAnotherProcess()
{
    QTemporaryDir folder;
    Report report;
    if (!folder.isValid())
        return report;
    QProcess reader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(reportFolderVariable), folder.path());
    reader.setProcessEnvironment(environment);
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=ClipboardReader.Report") });
    // This process owns the clipboard: its event loop must keep running to answer the requests.
    const bool ended = TestSupport::waitUntil(
        [&] { return reader.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    // The exit code means something only once the process has ended, so the timeout is tested
    // first. A failed assertion in the reader gives a non-zero code; a skipped test would not.
    if (!ended || reader.exitCode() != 0) {
        ADD_FAILURE() << "reader failed:\n" << reader.readAll().toStdString();
        if (!ended)
            reader.kill();
        return report;
    }
    report.finished = true;
    const auto read
        = [&](const char* name) { return TestSupport::readFile(folder.filePath(QString::fromLatin1(name))); };
    report.formats = QString::fromUtf8(read("formats.txt")).split(u'\n', Qt::SkipEmptyParts);
    report.text = QString::fromUtf8(read("text.txt"));
    report.png = read("png.bin");
    if (QFile::exists(folder.filePath(QStringLiteral("image.png"))))
        report.image = ImageCodec::decodeData(read("image.png"));
    report.imageIsTransparent = read("transparent.txt") == "1";
    return report;
}

// Holds every thread of the background pool, so that background work queued meanwhile waits.
class PoolBlocker {
public:
    // Queues one blocking task per pool thread and returns only when all of them run at once. With
    // four threads, four tasks count themselves in and then wait for a permit. Returning earlier
    // could leave a thread free to take the work a test wants held back.
    PoolBlocker()
        : m_threads(GlobalQueue::pool().maxThreadCount())
    {
        for (int i = 0; i < m_threads; ++i) {
            GlobalQueue::pool().start([this] {
                ++m_started;
                m_release.acquire();
            });
        }
        while (m_started.load() < m_threads)
            std::this_thread::yield();
    }
    ~PoolBlocker() { unblock(); }

    // Lets the pool go and waits until all it holds, the queued work included, has run.
    void unblock()
    {
        // A test may unblock the pool itself before the destructor does so again. The second call
        // must not hand out permits twice.
        if (m_released)
            return;
        m_released = true;
        // One permit for each blocked task, given before the wait: waitForDone() would otherwise
        // never return. The wait also keeps this object alive until no task uses its counter or
        // semaphore.
        m_release.release(m_threads);
        GlobalQueue::pool().waitForDone();
    }

private:
    const int m_threads;
    std::atomic<int> m_started { 0 };
    QSemaphore m_release;
    bool m_released = false;
};

QImage picture(QColor colour, int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Colours with transparency that survive PNG unchanged.
QImage translucentPattern()
{
    // The colour parts stay within a byte: at most 63 × 4 = 252 and 47 × 5 = 235. Every third
    // pixel has alpha 40. The format is not premultiplied, so the colours under that low alpha are
    // stored without rounding.
    QImage image(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 4, y * 5, 200, (x + y) % 3 ? 255 : 40));
    return image;
}

quint32 physDotsPerMetre(const QByteArray& png)
{
    // In a PNG the pHYs chunk holds the horizontal density as a big-endian 32-bit number right
    // after its four type letters, hence the + 4. The chunk comes before the image data, so
    // compressed bytes cannot match first. Without the chunk the result is 0.
    const qsizetype at = png.indexOf("pHYs");
    return at < 0 ? 0 : qFromBigEndian<quint32>(png.constData() + at + 4);
}

QByteArray pngOf(const QImage& image)
{
    return ImageCodec::pngData(image, 72).value_or(QByteArray());
}

} // namespace

// The second process's side: reports what the clipboard holds. Does nothing in a normal run.
TEST(ClipboardReader, Report)
{
    const QString folder = qEnvironmentVariable(reportFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the reading process";
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(contents, nullptr);
    TestSupport::writeFile(folder + QStringLiteral("/formats.txt"), contents->formats().join(u'\n').toUtf8());
    TestSupport::writeFile(
        folder + QStringLiteral("/text.txt"), QGuiApplication::clipboard()->text().toUtf8());
    // Saved undecoded, so the test can look at the density written by the copying side. The image
    // file below is encoded anew at 72 dpi and says nothing about that.
    if (contents->hasFormat(ClipboardImage::pngType))
        TestSupport::writeFile(folder + QStringLiteral("/png.bin"), contents->data(ClipboardImage::pngType));
    if (const std::optional<QImage> image = Clipboard::readImage()) {
        TestSupport::writeFile(folder + QStringLiteral("/image.png"), pngOf(*image));
        TestSupport::writeFile(
            folder + QStringLiteral("/transparent.txt"), ImageCodec::hasTransparency(*image) ? "1" : "0");
    }
}

TEST(ClipboardCopyImage, AnotherApplicationGetsThePngBeforeTheBackgroundEncoding)
{
    // Must come before the copy, so that the encoding it queues cannot start.
    PoolBlocker blocker;
    const QImage image = translucentPattern();
    Clipboard::copyImage(image, 2.0);
    const std::shared_ptr<ClipboardImage> provider = Clipboard::currentImageProvider();
    ASSERT_TRUE(provider);
    EXPECT_FALSE(provider->isDone()) << "copying must not encode on the caller's thread";

    // With the pool held, the PNG can only be made while a paste request is being answered from
    // this process's event loop.
    const Report report = readFromAnotherProcess();
    ASSERT_TRUE(report.finished);
    EXPECT_TRUE(report.formats.contains(ClipboardImage::pngType));
    EXPECT_EQ(report.formats.contains(ClipboardImage::tiffType), ClipboardImage::canWriteTiff());
    // 144 dpi divided by 0.0254 metres per inch is 5669.3 dots per metre, stored as a whole
    // number.
    EXPECT_EQ(physDotsPerMetre(report.png), 5669u) << "72 × scale 2 = 144 dpi";
    ASSERT_TRUE(report.image);
    EXPECT_EQ(report.image->convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_TRUE(report.imageIsTransparent) << "transparency must survive the clipboard";

    // The request encoded the PNG once and the bitmap is gone.
    EXPECT_TRUE(provider->isDone());
    EXPECT_TRUE(provider->hasPng());
    EXPECT_FALSE(provider->holdsImage());
    // Runs the queued encoding now, while the image and provider are still alive. The blocker was
    // declared first, so its destructor would run after both are gone.
    blocker.unblock();
}

TEST(ClipboardCopyImage, TheBackgroundEncodingServesLaterPastes)
{
    // Noise keeps the PNG large (megabytes), so the transfer goes through X's incremental protocol.
    QImage image(1000, 800, QImage::Format_RGB32);
    // A fixed seed gives the same noise on each run. The picture carries 1000 × 800 × 3 = 2.4
    // million random bytes, which PNG compression cannot shrink below the million checked further
    // down.
    QRandomGenerator random(5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | (random.generate() & 0xFFFFFFu));
    Clipboard::copyImage(image, 1.0);
    const std::shared_ptr<ClipboardImage> provider = Clipboard::currentImageProvider();
    // Waits for the pool to finish, so the reader is served from the PNG already made.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return provider->isDone(); }));
    EXPECT_TRUE(provider->hasPng());
    EXPECT_FALSE(provider->holdsImage());

    const Report report = readFromAnotherProcess();
    EXPECT_GT(report.png.size(), 1'000'000);
    // 72 / 0.0254 = 2834.6, rounded to 2835.
    EXPECT_EQ(physDotsPerMetre(report.png), 2835u);
    ASSERT_TRUE(report.image);
    EXPECT_EQ(report.image->convertToFormat(QImage::Format_RGB32), image);
    EXPECT_FALSE(report.imageIsTransparent);
}

TEST(ClipboardCopyImage, ALateEncodingNeverReplacesALaterCopy)
{
    {
        SCOPED_TRACE("text copied while the image was still encoding");
        PoolBlocker blocker;
        Clipboard::copyImage(picture(Qt::red, 1200, 900), 2.0);
        // This shared pointer keeps the provider alive after the text has replaced it, so that its
        // late encoding can be observed.
        const std::shared_ptr<ClipboardImage> first = Clipboard::currentImageProvider();
        Clipboard::copyString(QStringLiteral("copied later"));
        // First the held encoding runs, then whatever it posted to the main queue. Reading the
        // clipboard before both steps could miss a late overwrite.
        blocker.unblock();
        TestSupport::drainMainQueue();
        EXPECT_TRUE(first->isDone()) << "the first image was encoded late";

        const Report report = readFromAnotherProcess();
        ASSERT_TRUE(report.finished);
        EXPECT_EQ(report.text, QStringLiteral("copied later"));
        EXPECT_FALSE(report.formats.contains(ClipboardImage::pngType));
        EXPECT_FALSE(report.image);
    }
    {
        SCOPED_TRACE("another image copied while the first was still encoding");
        PoolBlocker blocker;
        Clipboard::copyImage(picture(Qt::red, 1200, 900), 2.0);
        // A weak pointer, so the test itself does not keep the provider alive. It expires while
        // the pool is still blocked, which holds only if the queued encoding does not own the
        // provider either.
        const std::weak_ptr<ClipboardImage> first = Clipboard::currentImageProvider();
        Clipboard::copyImage(picture(Qt::blue), 1.0);
        const std::shared_ptr<ClipboardImage> second = Clipboard::currentImageProvider();
        EXPECT_TRUE(first.expired()) << "the previous provider is released";
        blocker.unblock();
        TestSupport::drainMainQueue();
        EXPECT_TRUE(second->isDone());

        const Report report = readFromAnotherProcess();
        ASSERT_TRUE(report.image);
        // The default size of picture() tells the second image from the first, which was 1200 ×
        // 900.
        EXPECT_EQ(report.image->size(), QSize(40, 30));
        EXPECT_EQ(report.image->pixel(0, 0), QColor(Qt::blue).rgb());
    }
}

TEST(ClipboardReadImage, PrefersPngThenTiffThenTheFirstImageFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        TestSupport::writeFile(path, bytes);
        return QUrl::fromLocalFile(path);
    };
    const QUrl blueFile = file("blue.png", pngOf(picture(Qt::blue)));
    const QUrl greenFile = file("green", pngOf(picture(Qt::green))); // no extension: sniffed
    const QUrl notesFile = file("notes.txt", "some notes");
    const QUrl brokenFile = file("broken.png", "not a png");
    // A name made under another encoding (Latin-1 "café"): bytes Qt cannot name as text.
    const QByteArray cyanPng = pngOf(picture(Qt::cyan));
    const QByteArray foreignPath = QFile::encodeName(folder.path()) + "/caf\xe9.png";
    {
        // Opened through the system call because the name must reach the disk as these exact
        // bytes, without passing through a QString.
        const int fd = ::open(foreignPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, cyanPng.constData(), cyanPng.size()), cyanPng.size());
        ::close(fd);
    }
    // Percent-encoding turns the foreign byte into %E9 and leaves the slashes alone, so the URL
    // still carries the byte exactly.
    const QUrl foreignFile = QUrl::fromEncoded("file://" + foreignPath.toPercentEncoding("/"));
    const QByteArray redPng = pngOf(picture(Qt::red));
    // A little-endian TIFF signature followed by junk. The literal's length comes from the array
    // and not from the first zero byte, so all eleven bytes are kept.
    const QByteArray brokenTiff = QByteArrayLiteral("II*\x00"
                                                    "garbage");

    struct Row {
        const char* label;
        QByteArray png;
        QByteArray tiff;
        QList<QUrl> urls;
        QString text;
        std::optional<QRgb> expected;
    };
    // A format that is present decides the result even when its bytes do not decode: there is no
    // fallback to the next one. Among files, the notes and the remote link are passed over, but a
    // broken file named as a PNG ends the search.
    const Row rows[] = {
        { "PNG before files", redPng, {}, { blueFile }, {}, qRgb(255, 0, 0) },
        { "PNG before TIFF", redPng, brokenTiff, {}, {}, qRgb(255, 0, 0) },
        { "PNG that is no image stops the search", "not a png", {}, { blueFile }, {}, std::nullopt },
        { "TIFF that is no image stops the search", {}, brokenTiff, { blueFile }, {}, std::nullopt },
        { "first image file", {}, {}, { notesFile, blueFile, greenFile }, {}, qRgb(0, 0, 255) },
        { "image file without an extension", {}, {}, { greenFile }, {}, qRgb(0, 255, 0) },
        { "image file named in another encoding", {}, {}, { foreignFile }, {}, qRgb(0, 255, 255) },
        { "remote links are skipped", {}, {},
            { QUrl(QStringLiteral("https://example.com/a.png")), greenFile }, {}, qRgb(0, 255, 0) },
        { "unreadable first image file", {}, {}, { brokenFile, blueFile }, {}, std::nullopt },
        { "text only", {}, {}, {}, QStringLiteral("hello"), std::nullopt },
        { "nothing", {}, {}, {}, {}, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The clipboard takes ownership in setMimeData(), so each row needs a fresh object and
        // nothing here deletes it.
        auto* contents = new QMimeData;
        // An empty field leaves the format out altogether, which is not the same as offering it
        // with no bytes.
        if (!row.png.isEmpty())
            contents->setData(ClipboardImage::pngType, row.png);
        if (!row.tiff.isEmpty())
            contents->setData(ClipboardImage::tiffType, row.tiff);
        if (!row.urls.isEmpty())
            contents->setUrls(row.urls);
        if (!row.text.isEmpty())
            contents->setText(row.text);
        QGuiApplication::clipboard()->setMimeData(contents);

        const Report report = readFromAnotherProcess();
        ASSERT_TRUE(report.finished);
        // Stops the test on a mismatch, so the pixel check below never dereferences a missing
        // image.
        ASSERT_EQ(report.image.has_value(), row.expected.has_value());
        if (row.expected) {
            EXPECT_EQ(report.image->pixel(0, 0), *row.expected);
        }
    }
}

TEST(ClipboardInProcess, OwnCopiesReadBack)
{
    const QImage image = translucentPattern();
    Clipboard::copyImage(image, 1.0);
    // Read straight after the copy, without waiting for the background encoding, so the answer
    // must be right whether or not that has finished.
    const std::optional<QImage> back = Clipboard::readImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_TRUE(ImageCodec::hasTransparency(*back));

    Clipboard::copyString(QStringLiteral("Chụp màn hình"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Chụp màn hình"));
    // Copying text must also take the earlier image off the clipboard.
    EXPECT_FALSE(Clipboard::readImage());
}

TEST(ClipboardImageProvider, EncodesOnceWhateverAsksFirst)
{
    const QImage image = picture(Qt::cyan, 800, 600);
    ClipboardImage provider(image, 1.0);
    // Sized before the threads start: each one writes only its own element, and the vector never
    // reallocates under them.
    std::vector<std::optional<QByteArray>> answers(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        threads.emplace_back([&, i] {
            // Odd threads encode first and even ones ask for the data directly, so both ways in
            // compete for the single encoding.
            if (i % 2)
                provider.encode();
            answers[i] = provider.data(ClipboardImage::pngType);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(answers[0]);
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        // One encoding: every answer shares the very same bytes.
        EXPECT_EQ(answer->constData(), answers[0]->constData());
    }
    EXPECT_EQ(ImageCodec::decodeData(*answers[0])->convertToFormat(QImage::Format_ARGB32), image);
    EXPECT_FALSE(provider.holdsImage());
    EXPECT_FALSE(provider.data(QStringLiteral("text/plain")));
    if (ClipboardImage::canWriteTiff()) {
        // Asked for after the bitmap has been dropped, and still answered at full size.
        const std::optional<QByteArray> tiff = provider.data(ClipboardImage::tiffType);
        ASSERT_TRUE(tiff);
        EXPECT_EQ(ImageCodec::decodeData(*tiff)->size(), image.size());
    } else {
        EXPECT_FALSE(provider.data(ClipboardImage::tiffType));
    }
}

// A null image cannot be encoded. The provider then counts as done, because the attempt was made,
// but it has no PNG and does not let go of its image.
TEST(ClipboardImageProvider, AFailedEncodingKeepsTheImage)
{
    ClipboardImage provider(QImage(), 2.0);
    EXPECT_FALSE(provider.data(ClipboardImage::pngType));
    EXPECT_TRUE(provider.isDone());
    EXPECT_FALSE(provider.hasPng());
    EXPECT_TRUE(provider.holdsImage());
}
