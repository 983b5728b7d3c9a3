// The watermark panel over a real store: rows choose, rename and delete; each field writes the
// active preset; the logo chip shows the mark when there is no logo; titles show the values as the
// sliders hold them; a drop of files takes the first; and the canvas preview follows the store at
// once.
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Kit/DashedButton.h"
#include "KivPlus/Kit/PlusField.h"
#include "KivPlus/Kit/PlusSegment.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/Watermark/WatermarkLogoChip.h"
#include "KivPlus/Watermark/WatermarkPanel.h"
#include "KivPlus/Watermark/WatermarkPositionGrid.h"
#include "KivPlus/Watermark/WatermarkPresetRow.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace WatermarkPanelGuiTestLocal {

// Gives each test a panel over a store with private settings. The tests act through the panel's
// widgets and check the store, or change the store and check the widgets.
class WatermarkPanelTest : public ::testing::Test {
protected:
    // The order of these members matters: the panel is built on the store and the store on the
    // settings, and members are destroyed in reverse, so each goes before what it refers to.
    PlusFixtures::PrivateSettings settings;
    std::unique_ptr<WatermarkStore> store;
    std::unique_ptr<WatermarkPanel> panel;
    QStringList toasts;

    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        // The store gets the user's name from this function rather than from the machine. It turns
        // up in the first preset's summary, which a later test compares word for word.
        store = std::make_unique<WatermarkStore>(
            *settings.defaults, *settings.settings, [] { return QStringLiteral("An"); });
        panel = std::make_unique<WatermarkPanel>(*store);
        panel->resize(272, 900);
        // Just the titles are kept; the subtitle and mood are dropped, so the tests here say
        // nothing about them.
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
    }
    void TearDown() override
    {
        // The panel goes first, so it is no longer there to react when the language is changed
        // below.
        panel.reset();
        Kiv::shared().toast = {};
        // This one is static and outlives the panel. The rename test fills it with a lambda that
        // refers to a loop variable, which must not be called after that loop.
        WatermarkPanel::askName = {};
        Lang::shared().setCurrent(AppLanguage::en);
    }

    // Asks the panel for its rows at each call, so a test does not hold on to a row from before a
    // change. The index must be one that exists.
    WatermarkPresetRow* row(int index) const { return panel->presetRows().at(index); }
};

} // namespace WatermarkPanelGuiTestLocal

using WatermarkPanelGuiTestLocal::WatermarkPanelTest;

TEST_F(WatermarkPanelTest, RowsChooseAndShowTheActivePreset)
{
    // A store over empty settings starts with three presets, the first of them active. The counts
    // in the rest of this test build on that.
    ASSERT_EQ(panel->presetRows().size(), 3);
    EXPECT_TRUE(row(0)->isActive());
    EXPECT_EQ(row(1)->name(), QStringLiteral("Company"));
    EXPECT_EQ(row(1)->summary(), QStringLiteral("INTERNAL · bottom left"));
    row(1)->click();
    EXPECT_EQ(store->activeID(), store->presets().at(1).id);
    EXPECT_TRUE(row(1)->isActive());
    EXPECT_FALSE(row(0)->isActive());
    // The summary calls this place bottom left and its number is 6. Counting three to a row from
    // the top left, starting at 0, the last row is 6, 7 and 8.
    EXPECT_EQ(panel->positionGrid()->anchor(), 6) << "the fields show the chosen preset";
    // The new preset goes to the end, takes its number from its place in the list and becomes the
    // active one.
    panel->newPresetButton()->click();
    ASSERT_EQ(panel->presetRows().size(), 4);
    EXPECT_EQ(panel->presetRows().back()->name(), QStringLiteral("Preset 4"));
    EXPECT_TRUE(panel->presetRows().back()->isActive());
}

TEST_F(WatermarkPanelTest, RenamingKeepsTheOldNameWhenEmptyAndStoresWhatWasTyped)
{
    const QString id = store->presets().at(0).id;
    struct Row {
        const char* name;
        // No value stands for a cancelled dialog, an empty string for one confirmed with nothing
        // typed. Both leave the name as it was.
        std::optional<QString> answer;
        QString stored;
    };
    // The rows run in order on one preset, and each starts from the name the one before left. The
    // second therefore expects the name from the first, and the last expects the three spaces.
    const Row rows[] = {
        { "typed", QStringLiteral("Mine"), QStringLiteral("Mine") },
        { "empty keeps the old name", QString(), QStringLiteral("Mine") },
        { "spaces are a name", QStringLiteral("   "), QStringLiteral("   ") },
        { "cancel changes nothing", std::nullopt, QStringLiteral("   ") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The dialog is replaced by a function that answers at once. Its reference to the row is
        // good for this turn of the loop, which is as long as it is needed.
        WatermarkPanel::askName = [&row](QWidget*, const QString&) { return row.answer; };
        panel->renamePreset(id);
        EXPECT_EQ(store->presets().at(0).name, row.stored);
    }
}

TEST_F(WatermarkPanelTest, FieldsWriteTheActivePreset)
{
    panel->textField()->lineEdit()->setFocus();
    // The field is emptied first, so what is inserted at the cursor is the whole text and the
    // store must hold exactly that.
    panel->textField()->lineEdit()->setText(QString());
    panel->textField()->lineEdit()->insert(QStringLiteral("@me"));
    EXPECT_EQ(store->active()->text, QStringLiteral("@me"));
    // The signals are emitted by hand in place of a drag. Emitting one does not itself move the
    // slider, so the titles and the value read further down come from the panel following the
    // store.
    emit panel->sizeTrack()->valueChanged(4.5);
    emit panel->opacityTrack()->valueChanged(29);
    emit panel->marginTrack()->valueChanged(30);
    emit panel->positionGrid()->anchorChosen(2);
    // Copied after the four changes, so it also shows that writing one field kept the others.
    const WatermarkPreset active = *store->active();
    EXPECT_EQ(active.sizePercent, 4.5);
    // The slider counts in percent while the preset stores a fraction, so 29 becomes 0.29.
    EXPECT_DOUBLE_EQ(active.opacity, 0.29);
    EXPECT_EQ(active.marginPt, 30);
    EXPECT_EQ(active.anchor, 2);
    EXPECT_EQ(panel->sizeTrack()->title(), QStringLiteral("Size · 4.5 % of width"));
    EXPECT_EQ(panel->opacityTrack()->title(), QStringLiteral("Opacity · 29 %"));
    // In floating point 0.29 × 100 comes to slightly less than 29, hence the tolerance here. The
    // titles have to round for the same reason: cutting off the decimals would show 28 %.
    EXPECT_NEAR(panel->opacityTrack()->value(), 29, 1e-9);
    emit panel->diagonalSwitch()->toggled(true);
    EXPECT_EQ(row(0)->summary(), QStringLiteral("Diagonal repeat, 29 %")) << "list and slider agree";
    emit panel->applySegment()->selectionChanged(int(WatermarkApply::always));
    EXPECT_EQ(store->apply(), WatermarkApply::always);
    emit panel->enabledSwitch()->toggled(true);
    EXPECT_TRUE(store->enabled());
}

TEST_F(WatermarkPanelTest, SliderTitlesShowTheValues)
{
    struct Row {
        double size, opacity, margin;
        const char* sizeEn;
        const char* opacityEn;
        const char* marginEn;
        const char* sizeVi;
        const char* opacityVi;
        const char* marginVi;
    };
    // The three values are treated differently. The size shows a decimal when it has one, 4 or
    // 4.5; the opacity is rounded to a whole percent; the margin is cut, so 12.9 shows as 12.
    const Row rows[] = {
        { 4, 0.72, 12.9, "Size · 4 % of width", "Opacity · 72 %", "Margin · 12 pt", "Size · 4 % rộng ảnh",
            "Độ mờ · 72 %", "Lề · 12 pt" },
        // 12.5 rounds half away from zero.
        { 4.5, 0.125, 0, "Size · 4.5 % of width", "Opacity · 13 %", "Margin · 0 pt", "Size · 4.5 % rộng ảnh",
            "Độ mờ · 13 %", "Lề · 0 pt" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sizeEn);
        Lang::shared().setCurrent(AppLanguage::en);
        // The expected texts hold a middle dot and Vietnamese letters, so they are read as UTF-8
        // before the comparison.
        EXPECT_EQ(WatermarkPanel::sizeTitle(row.size), QString::fromUtf8(row.sizeEn));
        EXPECT_EQ(WatermarkPanel::opacityTitle(row.opacity), QString::fromUtf8(row.opacityEn));
        EXPECT_EQ(WatermarkPanel::marginTitle(row.margin), QString::fromUtf8(row.marginEn));
        Lang::shared().setCurrent(AppLanguage::vi);
        EXPECT_EQ(WatermarkPanel::sizeTitle(row.size), QString::fromUtf8(row.sizeVi));
        EXPECT_EQ(WatermarkPanel::opacityTitle(row.opacity), QString::fromUtf8(row.opacityVi));
        EXPECT_EQ(WatermarkPanel::marginTitle(row.margin), QString::fromUtf8(row.marginVi));
    }
}

TEST_F(WatermarkPanelTest, ContentDecidesBetweenTextFieldAndLogoChip)
{
    using Content = WatermarkPreset::Content;
    struct Row {
        Content content;
        bool field, chip;
    };
    // The case with both comes last on purpose: it leaves the panel with a logo chip, which the
    // checks after the loop use.
    for (const Row& row : { Row { Content::logo, false, true }, Row { Content::text, true, false },
             Row { Content::both, true, true } }) {
        SCOPED_TRACE(rawValue(row.content).toStdString());
        emit panel->contentSegment()->selectionChanged(int(row.content));
        // A control the content does not call for is a null pointer, not a hidden widget, so code
        // that uses one must check it first.
        EXPECT_EQ(panel->textField() != nullptr, row.field);
        EXPECT_EQ(panel->logoChip() != nullptr, row.chip);
    }
    // No logo: the mark under its own name.
    EXPECT_TRUE(panel->logoChip()->showsMark());
    EXPECT_EQ(panel->logoChip()->fileName(), QStringLiteral("kiv-mark.svg"));
}

TEST_F(WatermarkPanelTest, LogoFilesAreCopiedAndAnUnreadableOneIsReported)
{
    // The chip exists when the content includes a logo, and this test reads it throughout.
    emit panel->contentSegment()->selectionChanged(int(WatermarkPreset::Content::both));
    QTemporaryDir source;
    const QString logo = source.filePath(QStringLiteral("brand.png"));
    ASSERT_TRUE(PlusFixtures::solid(32, 16, Qt::darkGreen).save(logo));
    const QString id = store->activeID();
    panel->useLogoFile(logo, id);
    // The file is copied in the background, so the path appears some time after the call returns.
    // The target preset was named by its id in that call.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->active()->logoPath.has_value(); }));
    // Kept by value, since the broken file below must leave the preset with this same path, and
    // the copy itself is deleted later.
    const std::optional<QString> copied = store->active()->logoPath;
    EXPECT_NE(*copied, logo) << "a copy in the data folder";
    EXPECT_TRUE(copied->endsWith(QStringLiteral("-brand.png")));
    // The chip shows the logo once the copy is decoded, off the main thread as well.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !panel->logoChip()->showsMark(); }));
    EXPECT_TRUE(toasts.isEmpty());

    // The name ends in .png but the content is plain text, so it has to be the decoding that
    // rejects the file, not its extension.
    const QString broken = source.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    panel->useLogoFile(broken, id);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.isEmpty(); }));
    EXPECT_EQ(store->active()->logoPath, copied) << "the preset keeps its logo";
    EXPECT_EQ(toasts, QStringList { QStringLiteral("This logo cannot be read") });

    // A logo whose file went away: the mark beside the old name.
    QFile::remove(*copied);
    // Deleting the file changes nothing in the store. Updating the preset with another text makes
    // the panel refresh, and it then finds the logo gone while the stored path still supplies the
    // name.
    WatermarkPreset same = *store->active();
    same.text = QStringLiteral("changed");
    store->update(same);
    EXPECT_TRUE(panel->logoChip()->showsMark());
    EXPECT_TRUE(panel->logoChip()->fileName().endsWith(QStringLiteral("-brand.png")));
    // Asking for the mark clears the stored path, and with it the reference to the file that no
    // longer exists.
    emit panel->logoChip()->markRequested();
    EXPECT_FALSE(store->active()->logoPath);
}

TEST_F(WatermarkPanelTest, DeletingNeedsASecondPresetAndTheLanguageRedrawsEverything)
{
    // Deletes from the end until one preset is left; from the three a new store has, that takes
    // two turns.
    while (store->presets().size() > 1)
        store->deletePreset(store->presets().back().id);
    ASSERT_EQ(panel->presetRows().size(), 1);
    // The row's menu offers delete disabled; the store refuses it too.
    store->deletePreset(store->presets().front().id);
    EXPECT_EQ(store->presets().size(), 1);

    Lang::shared().setCurrent(AppLanguage::vi);
    // The texts are read after the main queue has been emptied, so that an update queued by the
    // change of language has run.
    TestSupport::drainMainQueue();
    EXPECT_EQ(row(0)->summary(), QStringLiteral("An · góc dưới phải"));
    EXPECT_EQ(panel->sizeTrack()->title(), QStringLiteral("Size · 4 % rộng ảnh"));
    EXPECT_EQ(panel->autoColorSwitch()->title(), QStringLiteral("Tự đổi màu theo nền"));
}

TEST(WatermarkPreviewGuiTest, CanvasShowsThePreviewWhateverExportsItAppliesTo)
{
    // Fills the editor hooks and has to come before the overlay hook is read below, because that
    // is a copy taken at that moment.
    KivPlus::fillHooks();
    // The overlay works from the shared store, not from a private one as in the panel tests, so
    // the test switches it off again at the end.
    WatermarkStore& store = WatermarkStore::shared();
    // Set to apply on saving alone; the preview is expected on the canvas all the same, since that
    // setting concerns exports.
    store.setApply(WatermarkApply::onSave);
    store.setEnabled(false);
    EditorWindowController* wide = PlusEditors::open(800, 300);
    EditorWindowController* tall = PlusEditors::open(300, 800);
    const auto overlay = EditorHooks::shared().canvasOverlay;
    EXPECT_FALSE(overlay(*wide->editorDocument())) << "switch off: nothing";
    store.setEnabled(true);
    // The two editors take turns with the one cached preview; each gets its own.
    for (int round = 0; round < 2; ++round) {
        const auto a = overlay(*wide->editorDocument());
        const auto b = overlay(*tall->editorDocument());
        // Both are asserted before they are dereferenced. Each preview has its own canvas's size,
        // so one handed to the wrong editor would show up as 800 × 300 against 300 × 800.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->size(), QSize(800, 300));
        EXPECT_EQ(b->size(), QSize(300, 800));
    }
    // Same inputs: the cached image itself.
    EXPECT_EQ(overlay(*tall->editorDocument())->cacheKey(), overlay(*tall->editorDocument())->cacheKey());
    // An edit of the preset shows at once.
    const qint64 before = overlay(*tall->editorDocument())->cacheKey();
    WatermarkPreset preset = *store.active();
    preset.anchor = 0;
    store.update(preset);
    EXPECT_NE(overlay(*tall->editorDocument())->cacheKey(), before);
    store.setEnabled(false);
    PlusEditors::closeAll();
}

// A logo is a file named in a setting and took seconds to decode inside the canvas's paint: the
// first paint goes without it (and without the mark in its place), the decode runs on a worker and
// the paint after it shows the logo; a logo written again at its path is decoded anew; an export
// waits for the logo rather than leaving it out.
TEST(WatermarkPreviewGuiTest, ALogoIsDecodedOffThePaintAndExportsWaitForIt)
{
    KivPlus::fillHooks();
    WatermarkStore& store = WatermarkStore::shared();
    // Copied before any change, so that the shared store can be given its preset back at the end.
    const WatermarkPreset original = *store.active();
    store.setApply(WatermarkApply::always);
    store.setEnabled(true);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("brand.png"));
    const QColor green(0, 160, 0), blue(0, 0, 200);
    ASSERT_TRUE(PlusFixtures::solid(64, 64, green).save(file));
    // A file written again within the same millisecond is told apart by its time.
    const auto laterTime = [&file](int seconds) {
        // Opened for reading and writing, because write-only would empty the file. The result is
        // true when both the opening and the change of time succeeded.
        QFile written(file);
        return written.open(QIODevice::ReadWrite)
            && written.setFileTime(
                QDateTime::currentDateTimeUtc().addSecs(seconds), QFileDevice::FileModificationTime);
    };
    WatermarkPreset preset = original;
    preset.content = WatermarkPreset::Content::logo;
    preset.logoPath = file;
    preset.opacity = 1;
    preset.anchor = 8;
    preset.sizePercent = 4;
    preset.marginPt = 12;
    store.update(preset);
    EditorWindowController* editor = PlusEditors::open(1000, 600, 1, Qt::white);
    const auto overlay = EditorHooks::shared().canvasOverlay;
    // h = 40 at 4 % of 1000: the square badge sits 12 px in from the bottom right, the graphic
    // centred in it.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
            && std::abs(a.blue() - b.blue()) <= 8 && a.alpha() == 255;
    };
    // Asks for a new overlay each time, as a paint would, and looks at the badge's centre. The
    // badge starts at 1000 - 12 - 40 = 948 and 600 - 12 - 40 = 548, so its middle is (968, 568).
    const auto shows = [&](const QColor& colour) {
        const std::optional<QImage> image = overlay(*editor->editorDocument());
        return image && near(image->pixelColor(968, 568), colour);
    };
    EXPECT_FALSE(overlay(*editor->editorDocument())) << "a logo alone still being decoded: nothing yet";
    // Each try counts as another paint, and one after the decode has finished shows the logo.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(green); }));

    ASSERT_TRUE(PlusFixtures::solid(48, 48, blue).save(file));
    // The time is set after the save, since saving would overwrite it. The later rewrite uses 120
    // seconds, so that its time differs from this one too.
    ASSERT_TRUE(laterTime(60));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return shows(blue); }));

    ASSERT_TRUE(PlusFixtures::solid(64, 64, green).save(file));
    ASSERT_TRUE(laterTime(120));
    // Called once, straight after the file was written, while the last logo seen was the blue one.
    // A green result means this call did not return with the old picture but took in the new one.
    const QImage exported = KivPlus::exportFilter(store)(
        PlusFixtures::solid(1000, 600, Qt::white), ExportPurpose::save, nullptr);
    EXPECT_TRUE(near(exported.pixelColor(968, 568), green)) << "the export waited for the new logo";

    // Puts back what the test changed in the shared store before the editors are closed.
    store.update(original);
    store.setEnabled(false);
    PlusEditors::closeAll();
}

TEST_F(WatermarkPanelTest, ADropOfTwoFilesTakesTheFirstCopiedOffTheMainThread)
{
    // The chip that receives the drop exists when the content includes a logo, so this has to come
    // first.
    emit panel->contentSegment()->selectionChanged(int(WatermarkPreset::Content::logo));
    QTemporaryDir source;
    const QString first = source.filePath(QStringLiteral("first.png"));
    const QString second = source.filePath(QStringLiteral("second.png"));
    ASSERT_TRUE(PlusFixtures::solid(24, 24, Qt::darkGreen).save(first));
    ASSERT_TRUE(PlusFixtures::solid(24, 24, Qt::darkBlue).save(second));
    // The drag events keep a pointer to this object and do not own it, so it has to live until
    // both have been delivered.
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(first), QUrl::fromLocalFile(second) });
    // A drop reaches only a widget on the screen that took the drag when it entered.
    panel->show();
    WatermarkLogoChip* chip = panel->logoChip();
    ASSERT_TRUE(chip);
    // The enter event must come before the drop, as in a real drag; accepting it is how the chip
    // says that it will take these files.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chip, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chip, &drop);
    // The drop is accepted at once, before the file has been copied, so the path is waited for
    // separately.
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return store->active()->logoPath.has_value(); }));
    // The ending shows which of the two files was used, and the empty list of toasts that the
    // second was left aside without a message.
    EXPECT_TRUE(store->active()->logoPath->endsWith(QStringLiteral("-first.png")));
    EXPECT_NE(*store->active()->logoPath, first) << "a copy in the data folder";
    EXPECT_TRUE(toasts.isEmpty());
}
