// Opening packages built to take time and memory: each one opens, or is refused with a message
// that says what is over the bounds, while the interface keeps answering and the process stays
// under 300 MB. The target is 100 ms of GUI-thread work at a stretch (met when this runs alone);
// the check allows for a loaded machine and still stops the stalls of seconds a package once caused.
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivEditor/EditorHooks.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <ctime>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

namespace PackageOpenGuiTestLocal {

// Other tests share the cores when the suite runs in parallel; a stretch of the window's own
// building then costs more CPU time than when it runs alone.
constexpr double stallBoundMs = 250;

// CPU time of the calling thread, in milliseconds: what the GUI thread itself spent, whatever
// else the machine runs.
double threadMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The process's resident memory now.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1
        ? double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
        : 0;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const quint32 length = qToBigEndian(quint32(data.size()));
    png.append(reinterpret_cast<const char*>(&length), 4);
    QByteArray body(type, 4);
    body += data;
    png += body;
    const quint32 crc = qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    png.append(reinterpret_cast<const char*>(&crc), 4);
}

// A real, complete black-and-white PNG of that size, made row by row (never as one bitmap): a
// 16000 × 16000 one takes about a megabyte on disk and a gigabyte once decoded.
QByteArray bilevelPng(int width, int height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    qToBigEndian(quint32(width), header.data());
    qToBigEndian(quint32(height), header.data() + 4);
    header[8] = 1; // one bit a pixel
    header[9] = 0; // greyscale
    appendChunk(png, "IHDR", header);
    z_stream stream {};
    deflateInit(&stream, 9);
    const QByteArray row(1 + (width + 7) / 8, '\0');
    QByteArray compressed;
    QByteArray out(1 << 16, '\0');
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The manifest as text, written piece by piece: the large ones are made without a JSON tree.
struct Manifest {
    QByteArrayList annotations;
    QByteArrayList images;

    QByteArray text() const
    {
        return "{\"annotations\":[" + annotations.join(',')
            + "],\"context\":{},\"date\":\"2025-01-02T03:04:05Z\","
              "\"format\":\"vantle\",\"hasAlpha\":false,\"images\":["
            + images.join(',') + "],\"scale\":1,\"version\":1}";
    }
};

QByteArray annotation(
    const char* kind, const QByteArray& points, const QByteArray& text, const QByteArray& extra = {})
{
    static int serial = 0;
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    ++serial;
    return "{\"color\":{\"a\":1,\"b\":0,\"g\":0,\"r\":1},\"corner\":0,\"curved\":false,\"fill\":0,"
           "\"fontSize\":26,"
           "\"id\":\""
        + id + "\",\"kind\":\"" + kind + "\",\"number\":1,\"opacity\":1,\"param\":0,\"points\":[" + points
        + "],\"rect\":[[10,10],[200,100]],\"seed\":" + QByteArray::number(serial)
        + ",\"shadow\":false,\"stroke\":\"normal\",\"text\":\"" + text + "\",\"width\":4" + extra + "}";
}

QByteArray strokePoints(int count)
{
    QByteArray points;
    points.reserve(qsizetype(count) * 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            points += ',';
        // A zigzag as handwriting makes it, which no simplification shortens.
        points += '[' + QByteArray::number((i / 2) % 640) + ','
            + QByteArray::number((i / 1280) % 400 + (i % 2) * 9) + ']';
    }
    return points;
}

QString uuidName()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

class PackageOpenTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QStringList toasts;

    void SetUp() override
    {
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts << title + QStringLiteral(" — ") + subtitle.value_or(QString());
        };
        Kiv::shared().onEditorOpened = {};
        EditorHooks::shared() = EditorHooks {};
    }
    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
    }

    // A package folder with a small base image, the manifest and the member files.
    QString package(const QString& name, const Manifest& manifest,
        const QList<std::pair<QString, QByteArray>>& members, const QByteArray& base = {})
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(path + QStringLiteral("/images"));
        TestSupport::writeFile(path + QStringLiteral("/base.png"),
            base.isEmpty() ? pngOf(EditorFixtures::solidImage(640, 400)) : base);
        TestSupport::writeFile(path + QStringLiteral("/document.json"), manifest.text());
        for (const auto& [member, bytes] : members)
            TestSupport::writeFile(
                path + QStringLiteral("/images/") + member + QStringLiteral(".png"), bytes);
        return path;
    }

    struct Row {
        const char* name;
        QString path;
        // None: it opens. Else words the refusal must hold.
        std::optional<QString> refusal;
    };

    // Opens each row's package and checks its outcome while a probe on the GUI thread measures it.
    void openEach(const QList<Row>& rows)
    {
        // The running program builds its first editor ahead (the warm-up); so does the test, so that
        // what is measured is the package's own cost.
        EditorWindowController::openShot(std::make_shared<Shot>(EditorFixtures::solidImage(640, 400), 1.0));
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
        EditorWindowHarness::closeAllEditors();

        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            toasts.clear();
            const qsizetype editorsBefore = EditorWindowController::openEditors().size();
            // What the test itself made is given back first: the open alone must stay under the bound.
            malloc_trim(0);
            // The probe: a timer on the GUI thread that notes the longest stretch of the thread's own
            // work between two of its ticks, and the most memory the process held.
            double longest = 0;
            double last = threadMilliseconds();
            double memory = residentMegabytes();
            QTimer probe;
            probe.setInterval(5);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                const double now = threadMilliseconds();
                longest = std::max(longest, now - last);
                last = now;
                memory = std::max(memory, residentMegabytes());
            });
            probe.start();
            last = threadMilliseconds();
            EditorWindowController::openFile(row.path);
            ASSERT_TRUE(TestSupport::waitUntil(
                [&] {
                    return !toasts.isEmpty() || EditorWindowController::openEditors().size() > editorsBefore;
                },
                std::chrono::milliseconds(60000)));
            // The window's first paint is part of opening it.
            TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
            probe.stop();
            EXPECT_LT(longest, stallBoundMs) << "the GUI thread worked " << longest << " ms without a break";
            if (row.refusal) {
                ASSERT_EQ(toasts.size(), 1);
                EXPECT_TRUE(toasts.first().startsWith(QStringLiteral("Could not open the document")));
                EXPECT_TRUE(toasts.first().contains(*row.refusal)) << toasts.first().toStdString();
                EXPECT_EQ(EditorWindowController::openEditors().size(), editorsBefore);
            } else {
                EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
                EXPECT_EQ(EditorWindowController::openEditors().size(), editorsBefore + 1);
            }
            EXPECT_LT(memory, 300.0);
            EditorWindowHarness::closeAllEditors();
        }
    }
};

} // namespace PackageOpenGuiTestLocal

using namespace PackageOpenGuiTestLocal;
TEST_F(PackageOpenTest, BuiltUpPackagesAreRefusedWithoutHoldingTheInterface)
{
    QList<Row> rows;
    {
        Manifest manifest;
        manifest.annotations << annotation("text", {}, QByteArray(2 * 1024 * 1024, 'a'));
        rows.append({ "a 2 MB text", package(QStringLiteral("text.vantle"), manifest, {}),
            QStringLiteral("a text longer than 100,000 characters") });
        Manifest three;
        for (int i = 0; i < 3; ++i)
            three.annotations << annotation("text", {}, QByteArray(100000, 't'));
        rows.append({ "three texts at their bound", package(QStringLiteral("texts.vantle"), three, {}),
            QStringLiteral("texts of more than 200,000 characters in all") });
        Manifest huge;
        huge.annotations << annotation("text", {}, QByteArray(65 * 1024 * 1024, 'h'));
        rows.append({ "a 65 MB description", package(QStringLiteral("description.vantle"), huge, {}),
            QStringLiteral("a description larger than 64 MB") });
    }
    {
        // Forty different names, one 4000 × 4000 picture each: 2.5 GB once decoded.
        const QByteArray big = pngOf(EditorFixtures::solidImage(4000, 4000));
        Manifest manifest;
        QList<std::pair<QString, QByteArray>> members;
        for (int i = 0; i < 40; ++i) {
            const QString id = uuidName();
            manifest.images << '"' + id.toLatin1() + '"';
            members.append({ id, big });
        }
        rows.append({ "40 images of 4000 × 4000", package(QStringLiteral("forty.vantle"), manifest, members),
            QStringLiteral("its images need more than 1024 MB of memory") });
    }
    {
        // The widest pasted image there may be, which with the base is over the memory bound.
        const QByteArray huge = bilevelPng(16384, 16384);
        ASSERT_LT(huge.size(), 2 * 1024 * 1024);
        const QString id = uuidName();
        Manifest manifest;
        manifest.images << '"' + id.toLatin1() + '"';
        rows.append({ "one 16384 × 16384 image in a small file",
            package(QStringLiteral("huge.vantle"), manifest, { { id, huge } }),
            QStringLiteral("its images need more than 1024 MB of memory") });
        rows.append({ "a 17000 × 17000 base image",
            package(QStringLiteral("hugebase.vantle"), Manifest {}, {}, bilevelPng(17000, 17000)),
            QStringLiteral("its images need more than 1024 MB of memory") });
    }
    {
        const QByteArray million = strokePoints(1000000);
        Manifest manifest;
        for (int i = 0; i < 3; ++i)
            manifest.annotations << annotation("pen", million, {});
        // Refused before the description is parsed, which would take a gigabyte.
        rows.append(
            { "three strokes of a million points", package(QStringLiteral("strokes.vantle"), manifest, {}),
                QStringLiteral("drawings with more than 200,000 points in all") });
    }
    {
        Manifest one;
        one.annotations << annotation("pen", strokePoints(10001), {});
        rows.append({ "one stroke of 10,001 points", package(QStringLiteral("stroke.vantle"), one, {}),
            QStringLiteral("a drawing with more than 10,000 points") });
        Manifest many;
        for (int i = 0; i < 21; ++i)
            many.annotations << annotation("pen", strokePoints(10000), {});
        rows.append({ "21 strokes of 10,000 points", package(QStringLiteral("many.vantle"), many, {}),
            QStringLiteral("drawings with more than 200,000 points in all") });
    }
    openEach(rows);
}

TEST_F(PackageOpenTest, PackagesWithinTheBoundsOpenWithoutHoldingTheInterface)
{
    QList<Row> rows;
    {
        // One small image listed 20,000 times, and placed once.
        const QString id = uuidName();
        Manifest manifest;
        for (int i = 0; i < 20000; ++i)
            manifest.images << '"' + id.toLatin1() + '"';
        manifest.annotations << annotation("image", {}, {}, ",\"imageID\":\"" + id.toLatin1() + "\"");
        rows.append({ "one image listed 20,000 times",
            package(QStringLiteral("listed.vantle"), manifest,
                { { id, pngOf(EditorFixtures::solidImage(64, 64)) } }),
            std::nullopt });
    }
    {
        // At the bounds a package opens, and drawing it still leaves the interface free.
        Manifest strokes;
        for (int i = 0; i < 20; ++i)
            strokes.annotations << annotation("pen", strokePoints(10000), {});
        rows.append({ "strokes at the bounds", package(QStringLiteral("strokes-bound.vantle"), strokes, {}),
            std::nullopt });
        Manifest text;
        for (int i = 0; i < 2; ++i)
            text.annotations << annotation("text", {}, QByteArray(100000, 'w'));
        rows.append(
            { "a text at the bound", package(QStringLiteral("text-bound.vantle"), text, {}), std::nullopt });
    }
    {
        // What an editor really makes opens as before.
        Manifest manifest;
        for (int i = 0; i < 60; ++i)
            manifest.annotations << annotation(i % 2 ? "pen" : "text",
                i % 2 ? strokePoints(400) : QByteArray(), i % 2 ? QByteArray() : QByteArray("Chú thích"));
        rows.append(
            { "sixty annotations", package(QStringLiteral("ordinary.vantle"), manifest, {}), std::nullopt });
    }
    openEach(rows);
}
