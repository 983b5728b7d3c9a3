// The device-frames model over real editors: the other shots, the guessed device, stored settings,
// the newest preview, and store images saved at their exact size without replacing anything.
#include "KivPlus/Frames/FramesModel.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace FramesModelGuiTestLocal {

// Drives the model as the frames window would: open real editors, build a model on one of them,
// change its settings, then read the preview or save. The fixture redirects the shared pieces that
// saving touches, so images go to a temporary folder and toasts into a list the tests can read.
// Settings live in a private store that starts empty for each test. Previews arrive later than the
// change that asked for them, so tests wait for one before measuring it.
class FramesModelGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        AppSettings::shared().setSaveFolderPath(folder.filePath(QStringLiteral("Shots")));
        // The toast hook belongs to the shared application object but captures this fixture, so
        // TearDown must clear it before the fixture is gone. A toast without a subtitle is
        // recorded with a bare bar at the end.
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood) {
            toasts.push_back(title + QLatin1Char('|') + subtitle.value_or(QString()));
        };
    }
    void TearDown() override
    {
        Kiv::shared().toast = {};
        PlusEditors::closeAll();
    }
    QTemporaryDir folder;
    PlusFixtures::PrivateSettings settings;
    // One "title|subtitle" entry for each toast, oldest first.
    std::vector<QString> toasts;
};

} // namespace FramesModelGuiTestLocal

using namespace FramesModelGuiTestLocal;

// Each editor has its own width, which then serves as its name in the expectations. Of the three
// other shots, the two opened first are taken and the one 104 wide is left out, as a trio has room
// for two beside the main shot.
TEST_F(FramesModelGuiTest, OtherShotsAndTheGuessedDevice)
{
    EditorWindowController* first = PlusEditors::open(101, 100);
    PlusEditors::open(102, 100);
    EditorWindowController* tablet = PlusEditors::open(2048, 2732, 2);
    PlusEditors::open(104, 100);
    // Automatic device choice stays at its default here, so the tablet guessed from 2048 × 2732
    // takes the place of the stored laptop in the model, while the store keeps the laptop.
    FrameSettings stored;
    stored.device = DeviceKind::laptop;
    stored.save(*settings.defaults);
    FramesModel model(*tablet, *settings.defaults);
    ASSERT_EQ(model.others().size(), 2);
    EXPECT_EQ(model.others()[0].width(), 101) << "the first opened, whatever their places";
    EXPECT_EQ(model.others()[1].width(), 102);
    EXPECT_EQ(model.detected(), DeviceKind::tablet);
    EXPECT_EQ(model.settings().device, DeviceKind::tablet);
    EXPECT_EQ(FrameSettings::load(*settings.defaults).device, DeviceKind::laptop)
        << "the guess is not stored";
    // A change made through setSettings is stored at once and whole, so the guessed tablet is
    // written along with the new bleed.
    FrameSettings changed = model.settings();
    changed.bleed = true;
    model.setSettings(changed);
    EXPECT_EQ(FrameSettings::load(*settings.defaults), changed);
    // Alone: no others.
    FramesModel single(*first, *settings.defaults);
    EXPECT_EQ(single.others().size(), 2);
    PlusEditors::closeAll();
    EditorWindowController* only = PlusEditors::open(300, 200);
    EXPECT_TRUE(FramesModel(*only, *settings.defaults).others().isEmpty());
}

TEST_F(FramesModelGuiTest, PreviewAndSizeLabel)
{
    EditorWindowController* editor = PlusEditors::open(1179, 2556, 3);
    FrameSettings stored;
    // With the automatic choice off, the stored device is used as it stands.
    stored.autoDevice = false;
    stored.output = StoreSize::appStorePhone;
    stored.save(*settings.defaults);
    FramesModel model(*editor, *settings.defaults);
    // A store size is known without rendering, so its label does not wait for the preview.
    EXPECT_EQ(model.sizeLabel(), QStringLiteral("1290 × 2796")) << "at once";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.preview().isNull(); }, std::chrono::seconds(10)));
    // The longer side of the store canvas is brought to 1000: 1290 × 1000 / 2796 = 461.
    EXPECT_EQ(model.preview().size(), QSize(461, 1000));
    // Several changes in a row: the preview shows the last one.
    FrameSettings fit = model.settings();
    fit.output = StoreSize::playPhone;
    model.setSettings(fit);
    fit.output = StoreSize::fit;
    model.setSettings(fit);
    EXPECT_EQ(model.sizeLabel(), QString()) << "fit: nothing until its preview";
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.preview().isNull(); }, std::chrono::seconds(10)));
    // Two changes were made in quick succession, so remaining work is allowed to finish before the
    // label and the preview are compared with each other.
    PlusEditors::settle();
    // 1179 reduced to 500 wide: the estimate scales the preview back up.
    const double f = 1179.0 / 500;
    EXPECT_EQ(model.sizeLabel(),
        QStringLiteral("≈ %1 × %2")
            .arg(static_cast<int>(model.preview().width() * f))
            .arg(static_cast<int>(model.preview().height() * f)));
    EXPECT_LT(model.preview().width(), 1000);
}

TEST_F(FramesModelGuiTest, FileNames)
{
    // Characters that cannot stand in a file name, here the slash and the colon, become hyphens.
    // The short device name and the pixel size follow the title.
    EXPECT_EQ(FramesModel::fileName(QStringLiteral("a/b:c"), DeviceKind::phone61, { 1815, 3192 }),
        QStringLiteral("a-b-c 6,1″ 1815x3192.png"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(FramesModel::fileName(QStringLiteral("Vantle"), DeviceKind::browser, { 10, 20 }),
        QStringLiteral("Vantle Trình duyệt 10x20.png"));
    // The language is shared by the whole process, so English is put back for whatever runs next.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(FramesModelGuiTest, SavedStoreImagesAreExactAndNew)
{
    EditorWindowController* editor = PlusEditors::open(1179, 2556, 2);
    // The window title becomes the start of the file name, so saving runs through the same
    // replacement of characters.
    editor->window()->setWindowTitle(QStringLiteral("a/b:c"));
    std::vector<QString> revealed;
    struct Row {
        const char* name;
        StoreSize output;
        QSize pixels;
        double dpi;
        double scale; // of the shot opened in the editor
    };
    // Fit keeps the editor's scale of 2, written as 2 × 72 = 144 dpi. Fixed store sizes are plain
    // pixels at scale 1, so they are written at 72 dpi.
    const Row rows[] = {
        { "fit keeps the shot's scale", StoreSize::fit, { 1815, 3192 }, 144, 2 },
        { "App Store 6.7", StoreSize::appStorePhone, { 1290, 2796 }, 72, 1 },
        { "App Store 6.1", StoreSize::appStorePhone61, { 1179, 2556 }, 72, 1 },
        { "iPad", StoreSize::appStorePad, { 2048, 2732 }, 72, 1 },
        { "Google Play", StoreSize::playPhone, { 1080, 1920 }, 72, 1 },
        { "Play feature", StoreSize::playFeature, { 1024, 500 }, 72, 1 },
    };
    FramesModel model(*editor, *settings.defaults);
    // Stands in for showing the file in the system's file manager and is how the test learns the
    // path that was written.
    model.reveal = [&revealed](const QString& path) {
        revealed.push_back(path);
        return true;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FrameSettings chosen = model.settings();
        chosen.device = DeviceKind::phone61;
        chosen.output = row.output;
        model.setSettings(chosen);
        const ShotPtr composed = model.composeShot();
        ASSERT_TRUE(composed);
        EXPECT_EQ(composed->scale, row.scale);
        EXPECT_FALSE(composed->hasAlpha);
        // Emptied before each save, so that exactly one toast can be expected from it.
        toasts.clear();
        model.save();
        ASSERT_EQ(toasts.size(), 1u);
        ASSERT_FALSE(revealed.empty());
        QImageReader reader(revealed.back());
        const QImage written = reader.read();
        EXPECT_EQ(written.size(), row.pixels);
        // PNG stores whole dots per metre: 72 dpi becomes 2835, which reads back as 72.009, hence
        // the tolerance.
        EXPECT_NEAR(written.dotsPerMeterX() * 0.0254, row.dpi, 0.5);
    }
    EXPECT_EQ(toasts.back(), QStringLiteral("Store image saved|a-b-c 6,1″ 1024x500.png"));
    // Again with the same settings: a new file beside the first.
    model.save();
    EXPECT_EQ(toasts.back(), QStringLiteral("Store image saved|a-b-c 6,1″ 1024x500 2.png"));
    // Six rows gave six different sizes and so six names; the repeated save adds the seventh file
    // instead of replacing the sixth.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("Shots"))).entryList(QDir::Files).size(), 7);
}

TEST_F(FramesModelGuiTest, UnwritableSaveFolder)
{
    // An ordinary file sits where the save folder should be, so no folder can be made at that path
    // and the save has to fail.
    TestSupport::writeFile(folder.filePath(QStringLiteral("taken")), "x");
    AppSettings::shared().setSaveFolderPath(folder.filePath(QStringLiteral("taken")));
    EditorWindowController* editor = PlusEditors::open(300, 200);
    FramesModel model(*editor, *settings.defaults);
    bool revealed = false;
    // The assignment is also the return value, so a call would both be noticed and report success.
    model.reveal = [&revealed](const QString&) { return revealed = true; };
    model.save();
    ASSERT_EQ(toasts.size(), 1u);
    // The failure toast has no subtitle, and nothing is revealed because no file was written.
    EXPECT_EQ(toasts[0], QStringLiteral("Could not save the image|"));
    EXPECT_FALSE(revealed);
}
