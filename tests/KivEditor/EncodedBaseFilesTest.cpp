// A package's base is linked from one written before only when that file still holds exactly the
// same pixels, with the permissions the new package asks for, and never shared between two of the
// user's own files; where no link may be made, the same file untouched is copied rather than the
// pixels encoded again.
#include "KivEditor/EncodedBaseFiles.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/SRGBColorSpace.h"
#include "Platform/AtomicFile.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace EncodedBaseFilesTestLocal {

using Permissions = EditorDocument::FilePermissions;

// Busy pixels, so that a wrong file could never pass for the right one.
QImage noise(unsigned seed)
{
    QImage image(320, 200, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return image;
}

EditorDocument::SaveSnapshot snapshotOf(const QImage& base, double scale = 2)
{
    EditorDocument::SaveSnapshot snapshot;
    snapshot.base = base;
    snapshot.scale = scale;
    snapshot.date = QDateTime::fromSecsSinceEpoch(1765000000);
    return snapshot;
}

// Keeps a file's inode taken (by a second name beside its package), so that a file written after
// it is removed cannot get the same number and pass for a link.
void keepInode(const QString& package)
{
    EXPECT_EQ(::link(QFile::encodeName(package + QStringLiteral("/base.png")).constData(),
                  QFile::encodeName(package + QStringLiteral(".kept.png")).constData()),
        0);
}

ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The pixels as the editor draws them: an untagged picture is sRGB (and a package's base is read
// back tagged so).
QImage asDrawn(const QImage& image)
{
    QImage drawn = image.convertToFormat(QImage::Format_RGB32);
    drawn.setColorSpace(bitmapColorSpace(image));
    return drawn;
}

QImage baseRead(const QString& package)
{
    auto read = EditorDocument::readPackage(package);
    if (!std::holds_alternative<EditorDocumentPtr>(read))
        return {};
    return asDrawn(std::get<EditorDocumentPtr>(read)->base());
}

} // namespace EncodedBaseFilesTestLocal

TEST(EncodedBaseFilesTest, ABaseIsLinkedOnlyWhereTheSameFileStillHoldsTheSamePixels)
{
    using namespace EncodedBaseFilesTestLocal;
    struct Case {
        const char* name;
        Permissions firstPermissions;
        Permissions secondPermissions;
        // The second package goes where the first one is (a save over itself).
        bool samePlace;
        // What happens between the two writes; returns the snapshot of the second.
        std::function<EditorDocument::SaveSnapshot(const QImage& base, const QString& first)> between;
        bool linked;
    };
    const auto unchanged = [](const QImage& base, const QString&) { return snapshotOf(base); };
    const Case cases[] = {
        { "the next draft of the same capture", Permissions::ownerOnly, Permissions::ownerOnly, false,
            unchanged, true },
        { "a draft saved again over itself", Permissions::ownerOnly, Permissions::ownerOnly, true, unchanged,
            true },
        { "one pixel changed", Permissions::ownerOnly, Permissions::ownerOnly, false,
            [](const QImage& base, const QString&) {
                QImage changed = base;
                changed.setPixel(5, 5, qRgb(1, 2, 3));
                return snapshotOf(changed);
            },
            false },
        { "another scale (another resolution in the file)", Permissions::ownerOnly, Permissions::ownerOnly,
            false, [](const QImage& base, const QString&) { return snapshotOf(base, 1); }, false },
        { "the file replaced at its place meanwhile", Permissions::ownerOnly, Permissions::ownerOnly, false,
            [](const QImage& base, const QString& first) {
                keepInode(first);
                QFile other(first + QStringLiteral("/other.png"));
                noise(99).save(&other, "PNG");
                other.close();
                EXPECT_TRUE(QFile::remove(first + QStringLiteral("/base.png")));
                EXPECT_TRUE(QFile::rename(other.fileName(), first + QStringLiteral("/base.png")));
                return snapshotOf(base);
            },
            false },
        { "the first package removed", Permissions::ownerOnly, Permissions::ownerOnly, false,
            [](const QImage& base, const QString& first) {
                keepInode(first);
                EXPECT_TRUE(QDir(first).removeRecursively());
                return snapshotOf(base);
            },
            false },
        { "a private draft into a user's package", Permissions::ownerOnly, Permissions::standard, false,
            unchanged, false },
        { "a user's package into a private one", Permissions::standard, Permissions::ownerOnly, false,
            unchanged, false },
        { "a user's package saved over itself", Permissions::standard, Permissions::standard, true, unchanged,
            true },
        { "a user's package saved to a second place", Permissions::standard, Permissions::standard, false,
            unchanged, false },
        { "a user's package opened and saved over itself", Permissions::standard, Permissions::standard, true,
            [](const QImage&, const QString& first) {
                // What the reading remembers, not what the first write did.
                EncodedBaseFiles::shared().clear();
                auto read = EditorDocument::readPackage(first);
                EXPECT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
                return std::get<EditorDocumentPtr>(read)->makeSaveSnapshot();
            },
            true },
        { "a user's package opened, drafted and saved over itself", Permissions::standard,
            Permissions::standard, true,
            [](const QImage&, const QString& first) {
                auto read = EditorDocument::readPackage(first);
                EXPECT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
                const auto snapshot = std::get<EditorDocumentPtr>(read)->makeSaveSnapshot();
                // Its private draft holds the same image too, and is remembered last.
                EXPECT_FALSE(EditorDocument::writePackage(
                    snapshot, first + QStringLiteral(".draft.vantle"), Permissions::ownerOnly));
                return snapshot;
            },
            true },
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodedBaseFiles::shared().clear();
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.vantle"));
        const QString second = c.samePlace ? first : folder.filePath(QStringLiteral("second.vantle"));
        const QImage base = noise(seed++);
        ASSERT_FALSE(EditorDocument::writePackage(snapshotOf(base), first, c.firstPermissions));
        const ino_t firstBase = inodeOf(first + QStringLiteral("/base.png"));
        const EditorDocument::SaveSnapshot next = c.between(base, first);
        ASSERT_FALSE(EditorDocument::writePackage(next, second, c.secondPermissions));
        EXPECT_EQ(inodeOf(second + QStringLiteral("/base.png")) == firstBase, c.linked);
        // Linked or written anew, the package holds the pixels it was given.
        EXPECT_EQ(baseRead(second), asDrawn(next.base));
    }
}

TEST(EncodedBaseFilesTest, WhereNoLinkMayBeMadeTheSameFileIsCopiedWithTheNewPermissions)
{
    using namespace EncodedBaseFilesTestLocal;
    struct Case {
        const char* name;
        Permissions firstPermissions;
        Permissions secondPermissions;
        // Done to the first package's base after it was remembered, before the second write.
        std::function<void(const QString& firstBase)> meanwhile;
        bool copied;
    };
    const auto nothing = [](const QString&) {};
    const Case cases[] = {
        { "a private draft of a user's document", Permissions::standard, Permissions::ownerOnly, nothing,
            true },
        { "a capture saved as a user's document", Permissions::ownerOnly, Permissions::standard, nothing,
            true },
        { "a user's document saved to a second place", Permissions::standard, Permissions::standard, nothing,
            true },
        { "the file written over in place meanwhile", Permissions::standard, Permissions::ownerOnly,
            [](const QString& firstBase) {
                QFile file(firstBase);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                file.seek(file.size() - 1);
                file.write("!");
            },
            false },
        { "a pipe put in its place meanwhile (never waited at)", Permissions::standard,
            Permissions::ownerOnly,
            [](const QString& firstBase) {
                ASSERT_TRUE(QFile::remove(firstBase));
                ASSERT_EQ(::mkfifo(QFile::encodeName(firstBase).constData(), 0600), 0);
            },
            false },
        { "the file cut short meanwhile", Permissions::standard, Permissions::ownerOnly,
            [](const QString& firstBase) {
                ASSERT_EQ(::truncate(QFile::encodeName(firstBase).constData(), 100), 0);
            },
            false },
    };
    unsigned seed = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodedBaseFiles::shared().clear();
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.vantle"));
        const QString second = folder.filePath(QStringLiteral("second.vantle"));
        const QImage base = noise(seed++);
        ASSERT_FALSE(EditorDocument::writePackage(snapshotOf(base), first, c.firstPermissions));
        // A base encoded by another program (as a document made elsewhere holds): a copy keeps its
        // bytes, where an encode would give this program's own.
        const QString firstBase = first + QStringLiteral("/base.png");
        QImage marked = base;
        marked.setDotsPerMeterX(qRound(144 / 0.0254));
        marked.setDotsPerMeterY(qRound(144 / 0.0254));
        marked.setText(QStringLiteral("Software"), QStringLiteral("elsewhere"));
        ASSERT_TRUE(QFile::remove(firstBase));
        ASSERT_TRUE(marked.save(firstBase, "PNG", 0));
        ASSERT_EQ(::chmod(QFile::encodeName(firstBase).constData(),
                      c.firstPermissions == Permissions::ownerOnly ? 0600 : AtomicFile::usualFileMode()),
            0);
        EncodedBaseFiles::shared().remember(base, 144, firstBase);
        QFile original(firstBase);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray originalBytes = original.readAll();
        original.close();
        c.meanwhile(firstBase);

        ASSERT_FALSE(EditorDocument::writePackage(snapshotOf(base), second, c.secondPermissions));
        const QString secondBase = second + QStringLiteral("/base.png");
        QFile written(secondBase);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll() == originalBytes, c.copied);
        EXPECT_NE(inodeOf(secondBase), inodeOf(firstBase)) << "two files, never one shared";
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(secondBase).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777,
            c.secondPermissions == Permissions::ownerOnly ? 0600u : AtomicFile::usualFileMode());
        EXPECT_EQ(baseRead(second), asDrawn(base));
    }
}
