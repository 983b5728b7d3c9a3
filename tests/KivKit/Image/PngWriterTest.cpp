#include "KivKit/Image/PngWriter.h"

#include "KivKit/Image/ImageCodec.h"
#include "Platform/MemoryRelief.h"
#include "Platform/SerialQueue.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/resource.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {

using Deflate = PngWriter::Deflate;

QImage decode(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// Chunk types in file order, and the data of the first chunk of a type.
QList<QByteArray> chunkTypes(const QByteArray& png)
{
    QList<QByteArray> types;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        types.append(png.mid(at + 4, 4));
        at += 12 + qsizetype(length);
    }
    return types;
}

QByteArray chunk(const QByteArray& png, const char* type)
{
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == type)
            return png.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    return {};
}

// Whether the IDAT chunks joined hold one whole zlib stream (final block, Adler-32 that matches)
// of exactly `rawSize` bytes: decoders stop once they have every row, so a stream cut short or
// left open would still decode.
bool holdsOneWholeStream(const QByteArray& png, qsizetype rawSize)
{
    QByteArray joined;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == "IDAT")
            joined.append(png.mid(at + 8, length));
        at += 12 + qsizetype(length);
    }
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    QByteArray raw(rawSize + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(joined.data());
    stream.avail_in = static_cast<uInt>(joined.size());
    stream.next_out = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_out = static_cast<uInt>(raw.size());
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == uLong(rawSize) && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole;
}

// The bytes of the rows before deflate: a filter byte and the pixels at 3 or 4 bytes each.
qsizetype rawSize(const QByteArray& png)
{
    const QByteArray header = chunk(png, "IHDR");
    const qsizetype width = qFromBigEndian<quint32>(header.constData());
    const qsizetype height = qFromBigEndian<quint32>(header.constData() + 4);
    return height * (1 + width * (header.at(9) == 6 ? 4 : 3));
}

// What pngcheck says of the file; empty when it finds nothing wrong. Fails the test when pngcheck
// is not installed (scripts/packages.txt brings it).
QString pngcheckComplaint(const QByteArray& png)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pngcheck"));
    if (program.isEmpty())
        return QStringLiteral("pngcheck is not installed");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("image.png"));
    TestSupport::writeFile(path, png);
    QProcess check;
    check.start(program, { QStringLiteral("-q"), path });
    check.waitForFinished(10000);
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
        return {};
    return QString::fromLocal8Bit(check.readAllStandardOutput() + check.readAllStandardError());
}

// Every pixel as straight (not premultiplied) ARGB: what a decoded PNG must give back.
void expectSamePixels(const QImage& expected, const QImage& decoded)
{
    ASSERT_FALSE(decoded.isNull());
    ASSERT_EQ(decoded.size(), expected.size());
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (left[x] != right[x]) {
                FAIL() << "pixel " << x << "," << y << ": " << std::hex << left[x] << " became " << right[x];
            }
        }
    }
}

// Flat panels, thin strokes and a noisy tile: screen-like content with rows that pick every filter.
QImage screenLike(int width, int height, QImage::Format format, quint32 seed)
{
    QImage image(width, height, format);
    image.fill(QColor(0xF4, 0xF5, 0xF7));
    QRandomGenerator random(seed);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, width, height / 5 + 1), QColor(0x2B, 0x3A, 0x67));
        painter.setPen(QColor(0x1C, 0x22, 0x38));
        for (int i = 0; i < width * height / 40 + 1; ++i)
            painter.drawLine(
                random.bounded(width), random.bounded(height), random.bounded(width), random.bounded(height));
    }
    for (int y = height / 2; y < height; ++y) {
        for (int x = width / 2; x < width; ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), (x * 7) & 0xFF, (y * 3) & 0xFF));
    }
    return image;
}

// Translucent gradients and fully transparent pixels that still carry a colour in straight ARGB.
QImage translucent(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = (x + y) % 3 == 0 ? 0 : int(random.bounded(256));
            image.setPixel(x, y, qRgba(random.bounded(256), x & 0xFF, y & 0xFF, alpha));
        }
    }
    return image;
}

TEST(PngWriterTest, RoundTripsExactlyOverSizesFormsAndBands)
{
    struct Row {
        const char* name;
        QImage image;
        int bandRows;
        Deflate deflate;
        int colourType; // IHDR: 2 RGB, 6 RGBA
    };
    const QImage premultiplied = translucent(37, 21, 5).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Row rows[] = {
        { "1x1 opaque", screenLike(1, 1, QImage::Format_RGB32, 1), 0, Deflate::automatic, 2 },
        { "1x1 transparent", translucent(1, 1, 2), 0, Deflate::automatic, 6 },
        { "odd width, one band", screenLike(33, 17, QImage::Format_RGB32, 3), 1000, Deflate::isal, 2 },
        { "a band for every row", screenLike(31, 29, QImage::Format_RGB32, 4), 1, Deflate::zlib, 2 },
        { "a band for every row, ISA-L", screenLike(7, 40, QImage::Format_RGB32, 4), 1, Deflate::isal, 2 },
        { "last band shorter", screenLike(129, 50, QImage::Format_RGB32, 6), 16, Deflate::automatic, 2 },
        // Screen grabs carry an alpha channel that is opaque everywhere: stored as RGB.
        { "opaque ARGB32", screenLike(64, 48, QImage::Format_ARGB32_Premultiplied, 7), 8, Deflate::automatic,
            2 },
        { "straight alpha", translucent(45, 33, 8), 4, Deflate::automatic, 6 },
        { "premultiplied alpha", premultiplied, 5, Deflate::isal, 6 },
        { "RGB888", screenLike(53, 19, QImage::Format_RGB888, 9), 3, Deflate::automatic, 2 },
        { "RGBA8888 with alpha", translucent(19, 23, 10).convertToFormat(QImage::Format_RGBA8888), 0,
            Deflate::zlib, 6 },
        { "indexed", screenLike(40, 30, QImage::Format_RGB32, 11).convertToFormat(QImage::Format_Indexed8), 0,
            Deflate::automatic, 2 },
        { "grayscale", screenLike(41, 31, QImage::Format_Grayscale8, 12), 7, Deflate::automatic, 2 },
        { "one wide row", screenLike(5000, 1, QImage::Format_RGB32, 13), 0, Deflate::automatic, 2 },
        // Rows of more than 4096 bytes are weighed on spans along them, up to the row's last byte.
        { "wide rows weighed in spans", screenLike(1367, 40, QImage::Format_RGB32, 15), 9, Deflate::automatic,
            2 },
        { "wide translucent rows", translucent(1031, 12, 16), 0, Deflate::automatic, 6 },
        { "photo-sized flat screen", QImage(), 0, Deflate::automatic, 2 },
        // Bands of repeated rows alike are deflated once; the last one, which closes the stream,
        // is not like the others even when it is as tall.
        { "flat screen in bands of one height", QImage(), 60, Deflate::automatic, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image = row.image;
        if (image.isNull()) {
            image = QImage(1920, 1080, QImage::Format_RGB32);
            image.fill(QColor(0x20, 0x40, 0x60));
        }
        PngWriter::Options options;
        options.bandRows = row.bandRows;
        options.deflate = row.deflate;
        const std::optional<QByteArray> png = PngWriter::encode(image, options);
        ASSERT_TRUE(png);
        expectSamePixels(image, decode(*png));
        EXPECT_TRUE(holdsOneWholeStream(*png, rawSize(*png)));
        EXPECT_EQ(chunk(*png, "IHDR").at(9), row.colourType);
        EXPECT_EQ(pngcheckComplaint(*png), QString());
    }
}

TEST(PngWriterTest, RandomSizesAndContentRoundTrip)
{
    QRandomGenerator random(20261216);
    const Deflate engines[] = { Deflate::automatic, Deflate::isal, Deflate::zlib };
    for (int round = 0; round < 40; ++round) {
        const int width = 1 + int(random.bounded(300));
        const int height = 1 + int(random.bounded(200));
        const bool alpha = random.bounded(3) == 0;
        const QImage image = alpha ? translucent(width, height, random.generate())
                                   : screenLike(width, height, QImage::Format_RGB32, random.generate());
        PngWriter::Options options;
        options.bandRows = int(random.bounded(height + 2));
        options.deflate = engines[random.bounded(3)];
        SCOPED_TRACE(testing::Message() << width << "x" << height << " alpha " << alpha << " band rows "
                                        << options.bandRows << " engine " << int(options.deflate));
        const std::optional<QByteArray> png = PngWriter::encode(image, options);
        ASSERT_TRUE(png);
        expectSamePixels(image, decode(*png));
        EXPECT_TRUE(holdsOneWholeStream(*png, rawSize(*png)));
        if (round % 8 == 0) {
            EXPECT_EQ(pngcheckComplaint(*png), QString());
        }
    }
}

// A 4K screen in three kinds of band: flat rows (run-length zlib), lines of text-like strokes and
// noise (ISA-L, or zlib when asked). Its working memory and file are screen-sized, so the bands'
// chunks are laid out in kept memory and copied into the file side by side.
QImage fourKScreen(quint32 seed)
{
    QImage image(3840, 2160, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (y < 700)
                row[x] = qRgb(0x1E, 0x24, 0x30);
            else if (y < 1400)
                row[x] = (y / 3 + x / 5) % 7 == 0 ? qRgb(0x1C, 0x22, 0x38) : qRgb(0xF4, 0xF5, 0xF7);
            else
                row[x] = qRgb(random.bounded(256), (x + y) & 0xFF, random.bounded(64));
        }
    }
    return image;
}

// Several saves at once, from threads of their own, as the save, copy and history queues do: each
// thread's engines keep their working memory, and the writer's pool serves every caller. Captures
// that begin meanwhile ready the workers, which must neither hold the pool's threads from the
// saves nor change a byte.
TEST(PngWriterTest, ScreensEncodedAtOnceFromSeveralThreadsRoundTrip)
{
    const QImage screens[] = { fourKScreen(1), fourKScreen(2) };
    const struct {
        const char* name;
        Deflate deflate;
    } engines[] = { { "automatic", Deflate::automatic }, { "zlib", Deflate::zlib } };
    std::optional<QByteArray> files[4];
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            PngWriter::Options options;
            options.deflate = engines[i % 2].deflate;
            files[i] = PngWriter::encode(screens[i / 2], options);
            ++finished;
        });
    }
    threads.emplace_back([&] {
        while (finished < 4) {
            PngWriter::prepare(QSize(3840, 2160));
            std::this_thread::yield();
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "screen " << i / 2 << ", " << engines[i % 2].name);
        ASSERT_TRUE(files[i]);
        expectSamePixels(screens[i / 2], decode(*files[i]));
        EXPECT_TRUE(holdsOneWholeStream(*files[i], rawSize(*files[i])));
        EXPECT_EQ(pngcheckComplaint(*files[i]), QString());
    }
    // The same screen gives the same file however the bands fell to the threads.
    PngWriter::Options options;
    EXPECT_EQ(PngWriter::encode(screens[0], options), files[0]);
}

// A save queue's thread works on its own encodes; one band is all its own. Added as an encoding
// thread, it is readied as a capture begins (prepare()), and its first encode then finds the
// engines' working memory resident, as every later one does: a cold thread faults in some 400 KB
// of it while the shot waits.
TEST(PngWriterTest, PrepareReadiesAnAddedEncodingThreadForItsFirstEncode)
{
    // Threads of the process's life, as the save queue's: the writer keeps what it was given.
    static SerialQueue* const readied = new SerialQueue(QStringLiteral("test.readied"));
    static std::atomic<int> posted { 0 };
    PngWriter::addEncodingThread([](std::function<void()> job) {
        ++posted;
        readied->async(std::move(job));
    });
    // The program's heap settings: the work memory of a piece this size (under a megabyte, not
    // kept memory) is fresh at every encode, not memory an earlier one left on the heap. The piece
    // is lines of text (ISA-L's, as most of a screen is), whose file takes a few pages.
    MemoryRelief::configure();
    const QImage screen = fourKScreen(3).copy(0, 800, 400, 400);
    PngWriter::Options oneBand;
    oneBand.bandRows = screen.height();
    const auto encodeFaults = [&](SerialQueue& queue) {
        long faults = -1;
        queue.sync([&] {
            rusage before {}, after {};
            getrusage(RUSAGE_THREAD, &before);
            const std::optional<QByteArray> png = PngWriter::encode(screen, oneBand);
            getrusage(RUSAGE_THREAD, &after);
            if (png)
                faults = after.ru_minflt - before.ru_minflt;
        });
        return faults;
    };
    // A warm-up still under way from an earlier test ignores the call: asked again until one runs.
    ASSERT_TRUE(TestSupport::waitUntil([] {
        PngWriter::prepare(QSize(1920, 1080));
        return posted > 0;
    }));
    readied->flush();
    const long firstFaults = encodeFaults(*readied);
    const long laterFaults = encodeFaults(*readied);
    ASSERT_GE(firstFaults, 0);
    ASSERT_GE(laterFaults, 0);
    // Both fault in the work memory alike; the engines' memory is some hundred pages.
    EXPECT_LE(firstFaults - laterFaults, 25) << "first " << firstFaults << ", later " << laterFaults;
}

TEST(PngWriterTest, KeepsResolutionTextColourSpaceAndOffset)
{
    QImage image = screenLike(20, 10, QImage::Format_RGB32, 14);
    image.setText(QStringLiteral("Title"), QStringLiteral("Shot 1"));
    image.setText(QStringLiteral("Description"), QStringLiteral("Ảnh chụp màn hình"));
    image.setColorSpace(QColorSpace::DisplayP3);
    image.setOffset(QPoint(3, 4));
    PngWriter::Options options;
    options.dotsPerMeter = 5669; // 144 dpi
    const std::optional<QByteArray> png = PngWriter::encode(image, options);
    ASSERT_TRUE(png);
    EXPECT_EQ(pngcheckComplaint(*png), QString());
    const QList<QByteArray> types = chunkTypes(*png);
    EXPECT_EQ(types.first(), "IHDR");
    EXPECT_EQ(types.last(), "IEND");
    EXPECT_LT(types.indexOf("pHYs"), types.indexOf("IDAT"));

    const QImage decoded = decode(*png);
    EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
    EXPECT_EQ(decoded.dotsPerMeterY(), 5669);
    EXPECT_EQ(decoded.text(QStringLiteral("Title")), QStringLiteral("Shot 1"));
    EXPECT_EQ(decoded.text(QStringLiteral("Description")), QStringLiteral("Ảnh chụp màn hình"));
    EXPECT_EQ(decoded.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    EXPECT_EQ(decoded.offset(), QPoint(3, 4));
}

TEST(PngWriterTest, RefusesWhatItCannotStoreExactly)
{
    EXPECT_FALSE(PngWriter::encode(QImage()));
    QImage deep(4, 4, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9ABC, 0xFFFF));
    EXPECT_FALSE(PngWriter::handles(deep));
    EXPECT_FALSE(PngWriter::encode(deep));
    // The codec still writes it, through a writer that keeps 16 bits per channel.
    const std::optional<QByteArray> png = ImageCodec::pngData(deep, 72);
    ASSERT_TRUE(png);
    EXPECT_EQ(decode(*png).pixelColor(0, 0).rgba64(), deep.pixelColor(0, 0).rgba64());
}

TEST(PngWriterTest, CodecWritesThroughTheWriter)
{
    // The flat screen a user grabs most: small, exact, and at the asked resolution.
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const std::optional<QByteArray> png = ImageCodec::pngData(image, 144);
    ASSERT_TRUE(png);
    EXPECT_EQ(chunk(*png, "IHDR").at(9), 2);
    EXPECT_LT(png->size(), 20000);
    const QImage decoded = decode(*png);
    EXPECT_EQ(decoded.dotsPerMeterX(), 5669);
    expectSamePixels(image, decoded);
}

} // namespace
