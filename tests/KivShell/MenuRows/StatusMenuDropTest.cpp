/*
 * Checks what the status menu accepts from a drop and what it does with it, using real files in a
 * temporary folder and images encoded in memory. The fixture writes the files and replaces the
 * shared hub's two callbacks with recorders. Each test then describes a drop as a Drag, turns it
 * into mime data and passes it to the controller. Results are read from the two recorded lists, so
 * a test that drops more than once must clear them or allow for earlier entries.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Kiv.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// The buffer writes straight into the returned array. Qt can write TIFF only when its TIFF image
// plugin is installed, so the TIFF case depends on that plugin.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Both variants use a format with an alpha channel and differ only in pixel values. An opaque
// picture therefore still has the channel, and hasAlpha is expected to be false for it all the
// same.
QImage picture(int width, int height, bool transparent = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(transparent ? QColor(255, 0, 0, 0) : QColor(20, 120, 200));
    return image;
}

// What a drop offers: files by name inside the fixture's folder, links, and raw image data.
struct Drag {
    QStringList files;
    QStringList links;
    QByteArray png;
    QByteArray tiff;
};

// Drops and entries onto the status item's drop decision, with the hub's two receivers written down.
class StatusMenuDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray png = encoded(picture(4, 4), "PNG");
        for (const char* name : { "a.png", "b.png", "c.png", "photo.jpeg" })
            TestSupport::writeFile(folder.filePath(name), png);
        // An image whose name does not say so is still an image.
        TestSupport::writeFile(folder.filePath("screenshot"), png);
        TestSupport::writeFile(folder.filePath("notes.txt"), "plain words\n");
        // This makes the document a folder with a manifest inside, to set against Pictures, a
        // plain folder that must be refused.
        TestSupport::writeFile(folder.filePath("Draft.vantle/manifest.json"), "{}");
        QDir().mkpath(folder.filePath("Pictures"));
        // A name made under another encoding: Latin-1 "café", which Qt cannot name as text.
        QFile foreign;
        // The name goes to open() as raw bytes, because passing it through QString would encode
        // the accent as UTF-8. The lone byte E9 is not valid UTF-8, which is the point of this
        // file.
        const int fd = ::open(QFile::encodeName(folder.path()).append("/caf\xe9.png").constData(),
            O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // AutoCloseHandle hands the descriptor to the QFile, so close() below releases it. If this
        // assertion fails, SetUp returns early and the test body does not run.
        ASSERT_TRUE(fd >= 0 && foreign.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
        foreign.write(png);
        foreign.close();
        // The lambda reads the member at call time, so a test can change scale between drops
        // without installing the hook again.
        controller.services.mainScreenScale = [this] { return scale; };
        // The hub is shared by the whole process while each test has its own fixture, so the
        // callbacks must be set again here to point at the current one. Only the bare file name is
        // kept, which lets expectations leave out the temporary path.
        Kiv::shared().openFile = [this](const QString& file) { opened << QFileInfo(file).fileName(); };
        Kiv::shared().openEditor = [this](const ShotPtr& shot) { shots << shot; };
    }

    // Files come first in the URL list, then links, each in the order given. A format with nothing
    // to offer is left out entirely, so a drag of image data alone carries no URL list.
    std::unique_ptr<QMimeData> mime(const Drag& drag) const
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& name : drag.files)
            urls << QUrl::fromLocalFile(folder.filePath(name));
        for (const QString& link : drag.links)
            urls << QUrl(link);
        if (!urls.isEmpty())
            data->setUrls(urls);
        // The test is for null, not empty: an array that was set but holds no bytes is still
        // offered as image/png.
        if (!drag.png.isNull())
            data->setData(QStringLiteral("image/png"), drag.png);
        if (!drag.tiff.isNull())
            data->setData(QStringLiteral("image/tiff"), drag.tiff);
        return data;
    }

    QTemporaryDir folder;
    StatusMenuController controller;
    std::optional<double> scale = 2.0;
    QStringList opened;
    QList<ShotPtr> shots;
};

TEST_F(StatusMenuDropTest, FilesOpenInDragOrderAndWinOverImageData)
{
    const QByteArray png = encoded(picture(8, 8), "PNG");
    struct Case {
        const char* name;
        Drag drag;
        bool accepted;
        // Compared as an ordered list, so c, a, b must arrive in just that order. The name in
        // another encoding is expected back as readable text, although its bytes on disk are not
        // valid UTF-8.
        QStringList opened;
        // Counts images handed to the editor. With notes.txt and PNG data together, the text file
        // does not qualify, so the image is used: nothing is opened and one shot is made. With
        // b.png and PNG data, the file is opened and no shot is made.
        int shots;
    };
    const Case cases[] = {
        { "three images in drag order", { { "c.png", "a.png", "b.png" } }, true,
            { "c.png", "a.png", "b.png" }, 0 },
        { "an editor document", { { "Draft.vantle" } }, true, { "Draft.vantle" }, 0 },
        { "an image without an extension", { { "screenshot", "photo.jpeg" } }, true,
            { "screenshot", "photo.jpeg" }, 0 },
        { "other files are left out", { { "notes.txt", "a.png", "Pictures" } }, true, { "a.png" }, 0 },
        { "files win over data", { { "b.png" }, {}, png }, true, { "b.png" }, 0 },
        { "a text file alone", { { "notes.txt" } }, false, {}, 0 },
        { "a plain folder", { { "Pictures" } }, false, {}, 0 },
        { "web links are not files", { {}, { "https://example.com/a.png" } }, false, {}, 0 },
        { "a name in another encoding",
            { {}, { QUrl::fromLocalFile(folder.path()).toString() + "/caf%E9.png" } }, true, { "café.png" },
            0 },
        { "nothing at all", {}, false, {}, 0 },
        { "PNG data", { {}, {}, png }, true, {}, 1 },
        { "TIFF data", { {}, {}, {}, encoded(picture(8, 8), "TIFF") }, true, {}, 1 },
        { "a text file with PNG data", { { "notes.txt" }, {}, png }, true, {}, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        shots.clear();
        const auto data = mime(c.drag);
        // The answer given while hovering must agree with the result of the drop itself, so both
        // are checked against the same flag.
        EXPECT_EQ(
            StatusMenuController::draggingEntered(*data), c.accepted ? Qt::CopyAction : Qt::IgnoreAction);
        EXPECT_EQ(controller.performDragOperation(*data), c.accepted);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(shots.size(), c.shots);
    }
}

// A link that names this machine as "localhost" opens the file itself, not a network share of
// that name.
TEST_F(StatusMenuDropTest, ALinkNamingThisMachineOpensTheFileItNames)
{
    // Replaces the fixture's recorder to keep the full path, since the bare name would look the
    // same if the host had ended up in the path.
    Kiv::shared().openFile = [this](const QString& file) { opened << file; };
    const auto data
        = mime({ {}, { "file://localhost" + QUrl::fromLocalFile(folder.filePath("a.png")).path() } });
    ASSERT_TRUE(controller.performDragOperation(*data));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), folder.filePath("a.png"));
}

TEST_F(StatusMenuDropTest, ImageDataBecomesAShotAtTheScreensScale)
{
    struct Case {
        const char* name;
        std::optional<double> screenScale;
        QImage image;
        // The scale expected on the shot. It equals the screen's scale when there is one and 2.0
        // when there is none, so 300 pixels without a screen give 300 / 2 = 150 points.
        double scale;
        double pointWidth;
        bool hasAlpha;
    };
    const Case cases[] = {
        { "a 2000-pixel image on a double-density screen", 2.0, picture(2000, 10), 2.0, 1000, false },
        { "an ordinary screen", 1.0, picture(300, 10), 1.0, 300, false },
        { "no screen", std::nullopt, picture(300, 10), 2.0, 150, false },
        // Transparency is kept, so that saving does not flatten it.
        { "a transparent image", 1.0, picture(30, 10, true), 1.0, 30, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shots.clear();
        scale = c.screenScale;
        // Taken before the drop, so the shot's date can be checked as a lower bound without a
        // fixed clock.
        const QDateTime before = QDateTime::currentDateTime();
        const auto data = mime({ {}, {}, encoded(c.image, "PNG") });
        ASSERT_TRUE(controller.performDragOperation(*data));
        // Must stop the test on failure, because first() on an empty list is invalid.
        ASSERT_EQ(shots.size(), 1);
        const Shot& shot = *shots.first();
        EXPECT_EQ(shot.pixelSize(), c.image.size());
        EXPECT_DOUBLE_EQ(shot.scale, c.scale);
        EXPECT_DOUBLE_EQ(shot.pointSize().width(), c.pointWidth);
        EXPECT_EQ(shot.hasAlpha, c.hasAlpha);
        // Raw image data has no file, screen region or source application behind it, so these stay
        // unset.
        EXPECT_FALSE(shot.fileURL);
        EXPECT_FALSE(shot.sourceRect);
        EXPECT_FALSE(shot.context.appName);
        EXPECT_GE(shot.date, before);
    }
    // Each drop is a new shot.
    const auto data = mime({ {}, {}, encoded(picture(4, 4), "PNG") });
    ASSERT_TRUE(controller.performDragOperation(*data));
    ASSERT_TRUE(controller.performDragOperation(*data));
    // Counted from the end because the last case of the loop left its shot in the list. The same
    // mime data is dropped twice, so equal bytes must still give different ids.
    EXPECT_NE(shots.at(shots.size() - 1)->id, shots.at(shots.size() - 2)->id);
}

TEST_F(StatusMenuDropTest, DataThatIsNoImageIsRefusedWithoutOpening)
{
    // The second entry passes its length of 11 because the text contains a zero byte, where a
    // plain C string would end after three characters.
    const Drag drags[] = {
        { {}, {}, QByteArray("not a png at all") },
        { {}, {}, {}, QByteArray("II*\0garbage", 11) },
        { {}, {}, QByteArray("") },
    };
    for (const Drag& drag : drags) {
        const auto data = mime(drag);
        EXPECT_FALSE(controller.performDragOperation(*data));
    }
    // Checked once after the loop, as nothing clears the lists in between: a single callback from
    // any of the drops would show here.
    EXPECT_TRUE(shots.isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
