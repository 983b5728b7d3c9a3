#include "Platform/OutsideFile.h"

#include "HostileFiles.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using OutsideFile::Refusal;

const char* nameOf(const std::variant<QByteArray, Refusal>& read)
{
    if (std::holds_alternative<QByteArray>(read))
        return "read";
    switch (std::get<Refusal>(read)) {
    case Refusal::missing:
        return "missing";
    case Refusal::notAFile:
        return "notAFile";
    case Refusal::tooLarge:
        return "tooLarge";
    case Refusal::unreadable:
        return "unreadable";
    case Refusal::notAnImage:
        return "notAnImage";
    }
    return "?";
}

class OutsideFileTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }
};

// Every kind of path a link or a setting can name, read with a cap of 1 KB: only a regular file
// within the cap is read, and nothing blocks (a FIFO with no writer would hold a blocking open
// for good, and /dev/zero never ends).
TEST_F(OutsideFileTest, OnlyARegularFileWithinItsCapIsRead)
{
    TestSupport::writeFile(path("small.txt"), "hello");
    TestSupport::writeFile(path("exact.txt"), QByteArray(1024, 'x'));
    TestSupport::writeFile(path("big.txt"), QByteArray(1025, 'x'));
    TestSupport::writeFile(path("empty.txt"), QByteArray());
    QFile::link(path("small.txt"), path("link.txt"));
    QFile::link(path("gone.txt"), path("dangling.txt"));
    ::mkdir(QFile::encodeName(path("folder.txt")).constData(), 0700);
    const QList<HostileFile> hostile = HostileFiles::make(folder.path(), QStringLiteral(".txt"));
    struct Row {
        QString name;
        QString file;
        OutsideFile::Links links;
        const char* expected;
    };
    QList<Row> rows = {
        { "a small file", path("small.txt"), OutsideFile::Links::follow, "read" },
        { "exactly the cap", path("exact.txt"), OutsideFile::Links::follow, "read" },
        { "one byte over the cap", path("big.txt"), OutsideFile::Links::follow, "tooLarge" },
        { "an empty file", path("empty.txt"), OutsideFile::Links::follow, "read" },
        { "a link to a file", path("link.txt"), OutsideFile::Links::follow, "read" },
        // Inside a folder of our own a link is someone's trick, not a choice of the user's.
        { "a link where none is taken", path("link.txt"), OutsideFile::Links::refuse, "notAFile" },
        { "a link to nothing", path("dangling.txt"), OutsideFile::Links::follow, "missing" },
        { "nothing at all", path("none.txt"), OutsideFile::Links::follow, "missing" },
        { "an empty path", QString(), OutsideFile::Links::follow, "missing" },
        { "a folder", path("folder.txt"), OutsideFile::Links::follow, "notAFile" },
    };
    for (const HostileFile& file : hostile) {
        // The two PNG files are regular files, read when within the cap.
        const char* expected = "notAFile";
        if (file.kind.contains(QStringLiteral("PNG")))
            expected = QFileInfo(file.path).size() > 1024 ? "tooLarge" : "read";
        rows.append({ file.kind, file.path, OutsideFile::Links::follow, expected });
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const auto read = OutsideFile::read(row.file, 1024, row.links);
        EXPECT_STREQ(nameOf(read), row.expected);
    }
    EXPECT_EQ(std::get<QByteArray>(OutsideFile::read(path("small.txt"), 1024)), "hello");
}

TEST_F(OutsideFileTest, AFileWithoutPermissionIsUnreadable)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    TestSupport::writeFile(path("secret.txt"), "x");
    ::chmod(QFile::encodeName(path("secret.txt")).constData(), 0);
    EXPECT_STREQ(nameOf(OutsideFile::read(path("secret.txt"), 1024)), "unreadable");
}

// Pictures are measured from their header before a pixel is decoded: the 16000² PNG is some
// 40 KB on disk and a gigabyte decoded.
TEST_F(OutsideFileTest, PicturesAreMeasuredBeforeTheyAreDecoded)
{
    const QList<HostileFile> hostile = HostileFiles::make(folder.path());
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(path("small.png")));
    TestSupport::writeFile(path("text.png"), "not a picture");
    OutsideFile::ImageCaps caps;
    caps.maxFileBytes = 1024 * 1024;
    caps.maxSide = 8000;
    caps.maxPixels = 4000 * 4000;
    OutsideFile::ImageCaps narrow = caps;
    narrow.maxSide = 25;
    OutsideFile::ImageCaps few = caps;
    few.maxPixels = 599;
    OutsideFile::ImageCaps tiny = caps;
    tiny.maxFileBytes = 16;
    struct Row {
        QString name;
        QString file;
        OutsideFile::ImageCaps caps;
        std::optional<Refusal> expected;
    };
    QList<Row> rows = {
        { "a small picture", path("small.png"), caps, std::nullopt },
        { "a side over the cap", path("small.png"), narrow, Refusal::tooLarge },
        { "more pixels than the cap", path("small.png"), few, Refusal::tooLarge },
        { "a file over the byte cap", path("small.png"), tiny, Refusal::tooLarge },
        { "text named .png", path("text.png"), caps, Refusal::notAnImage },
    };
    for (const HostileFile& file : hostile) {
        std::optional<Refusal> expected = Refusal::notAFile;
        if (file.kind.contains(QStringLiteral("16000")))
            expected = Refusal::tooLarge;
        else if (file.kind.contains(QStringLiteral("cut short")))
            expected = Refusal::notAnImage;
        rows.append({ file.kind, file.path, caps, expected });
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const auto decoded = OutsideFile::decodeImage(row.file, row.caps);
        if (row.expected) {
            ASSERT_TRUE(std::holds_alternative<Refusal>(decoded));
            EXPECT_EQ(std::get<Refusal>(decoded), *row.expected);
        } else {
            ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
            EXPECT_EQ(std::get<QImage>(decoded).size(), QSize(30, 20));
        }
        // The header alone says the same, but for a picture cut after its header.
        const auto size = OutsideFile::imageSize(row.file, row.caps);
        if (row.expected && *row.expected != Refusal::notAnImage) {
            ASSERT_TRUE(std::holds_alternative<Refusal>(size));
            EXPECT_EQ(std::get<Refusal>(size), *row.expected);
        }
    }
    // Bytes read first are held to the same caps.
    const auto data = OutsideFile::decodeImageData(TestSupport::readFile(hostile.at(3).path), caps);
    ASSERT_TRUE(std::holds_alternative<Refusal>(data));
    EXPECT_EQ(std::get<Refusal>(data), Refusal::tooLarge);
}

} // namespace
