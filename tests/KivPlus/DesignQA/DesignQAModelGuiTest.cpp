// The design QA model over a real editor: where the design comes from, only the newest request
// publishing, nudges, stored settings, and the edits that put findings and a grid on the shot.
#include "KivPlus/DesignQA/DesignQAModel.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Theme.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace DesignQAModelGuiTestLocal {

// A 400 × 300 page with fixed marks along its top and bottom, which pin the alignment, and one
// block.
QImage withBlock(int width, int height, QRect block)
{
    QImage image = PlusFixtures::solid(width, height, Qt::white);
    QPainter painter(&image);
    // Six marks per row, at x = 20, 80, … 320, and the same in whatever image is built here. Since
    // shot and design share them, the best alignment stays at no offset even when the block
    // differs. Blocks must stay between y = 50 and y = 260, or they would paint over the marks.
    for (int x = 20; x < 380; x += 60) {
        painter.fillRect(QRect(x, 20, 30, 30), QColor(40, 40, 160));
        painter.fillRect(QRect(x, 260, 30, 25), QColor(160, 40, 40));
    }
    painter.fillRect(block, Qt::black);
    return image;
}

// Puts real PNG bytes on the clipboard under the image/png type. A null image leaves the MIME data
// empty, which replaces whatever was there, so the same call also clears the clipboard.
void putOnClipboard(const QImage& image)
{
    auto* data = new QMimeData;
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        data->setData(QStringLiteral("image/png"), png);
    }
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// One recorded toast. They are kept in call order, so a test can check the last one or a given
// index.
struct Toast {
    QString title;
    std::optional<QString> subtitle;
    KivMood mood;
};

// Fixture for the model tests. It pins the state that the models read from shared objects
// (language, save folder, toast handler, clipboard) and gives every model the same settings
// object, so a test can seed a value beforehand or read it back afterwards.
class DesignQAModelGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected names, titles and captions in these tests are the English ones.
        Lang::shared().setCurrent(AppLanguage::en);
        // The path lies inside the temporary folder, so reports land there and ExportReport can
        // count the files.
        AppSettings::shared().setSaveFolderPath(folder.filePath(QStringLiteral("Shots")));
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
            toasts.push_back({ title, std::move(subtitle), mood });
        };
        // A new model takes an image on the clipboard as its design and starts comparing. An image
        // left by an earlier test would do that in tests that expect no design.
        putOnClipboard({});
    }
    void TearDown() override
    {
        Kiv::shared().toast = {};
        PlusEditors::closeAll();
    }
    // The shot has a block 5 px right of where the design has it.
    EditorWindowController* editorWithMovedBlock(double scale = 1)
    {
        // The picture is 400 × 300 pixels whatever the scale, so positions in the tests stay pixel
        // positions at 2× too.
        const auto shot = std::make_shared<Shot>(withBlock(400, 300, QRect(105, 100, 60, 40)), scale);
        return EditorWindowController::present(EditorDocument::create(shot));
    }
    // Waits up to ten seconds for the running comparison and returns false if it is still busy.
    // The results arrive after the call that asked for them, so regions and images are read only
    // once this has returned true.
    static bool idle(DesignQAModel& model)
    {
        return TestSupport::waitUntil([&] { return !model.busy(); }, std::chrono::seconds(10));
    }

    QTemporaryDir folder;
    PlusFixtures::PrivateSettings settings;
    std::vector<Toast> toasts;
};

} // namespace DesignQAModelGuiTestLocal

using namespace DesignQAModelGuiTestLocal;

TEST_F(DesignQAModelGuiTest, WhereTheDesignComesFrom)
{
    // The two pictures differ in size, so the size of the design tells which one was taken.
    const QImage layer = PlusFixtures::solid(40, 30, Qt::green);
    const QImage clip = PlusFixtures::solid(20, 10, Qt::blue);
    struct Row {
        const char* name;
        bool layer;
        bool lostOnTop; // an image annotation without its picture above the layer
        bool clipboard;
        const char* source;
        QSize size;
    };
    // In the second row the intact layer lies under the lost one, yet the 20 × 10 clipboard image
    // is expected: the search stops at the topmost image instead of going on to the next one down.
    // With no source the name is empty and the null image has size 0 × 0.
    const Row rows[] = {
        { "the topmost layer wins over the clipboard", true, false, true, "The pasted layer", { 40, 30 } },
        { "a lost picture on top falls back to the clipboard", true, true, true, "Image on the clipboard",
            { 20, 10 } },
        { "the clipboard", false, false, true, "Image on the clipboard", { 20, 10 } },
        { "nothing", false, false, false, "", { 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This has to come before the model is built, because the constructor picks the design.
        // The null image in the last row also removes the clip left by the row before.
        putOnClipboard(row.clipboard ? clip : QImage());
        EditorWindowController* editor = PlusEditors::open(200, 100);
        if (row.layer)
            editor->editorDocument()->pasteImage(layer);
        if (row.lostOnTop) {
            Annotation lost(AnnotationKind::image);
            // A fresh id belongs to no stored picture, so the annotation has the image kind but
            // nothing to show.
            lost.imageID = QUuid::createUuid();
            editor->editorDocument()->add(lost);
        }
        DesignQAModel model(*editor, *settings.defaults);
        EXPECT_EQ(model.designName(), QString::fromUtf8(row.source));
        EXPECT_EQ(model.design().size(), row.size);
        EXPECT_EQ(model.busy(), row.layer || row.clipboard) << "a design starts its alignment";
        // Only lets a started comparison end before the editor closes. The row without a design
        // returns at once.
        idle(model);
        PlusEditors::closeAll();
    }
}

TEST_F(DesignQAModelGuiTest, ComparisonPublishesTheNewestDesign)
{
    EditorWindowController* editor = editorWithMovedBlock();
    DesignQAModel model(*editor, *settings.defaults);
    EXPECT_FALSE(model.busy()) << "nothing runs without a design";
    // A design that differs a lot, then at once the right one: only the second may publish.
    model.setDesign(PlusFixtures::solid(400, 300, Qt::black), QStringLiteral("wrong"));
    // Both calls come with no wait between them, so the first comparison has not been published
    // when the second is asked for. If the first one won, the name and the regions below would be
    // wrong.
    model.setDesign(withBlock(400, 300, QRect(100, 100, 60, 40)), QStringLiteral("right.png"));
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.designName(), QStringLiteral("right.png"));
    // The marks align the page at no offset; the block reads as moved.
    EXPECT_EQ(model.dx(), 0);
    EXPECT_EQ(model.dy(), 0);
    // One moved block gives two regions. The design covers x = 100 to 159 and the shot 105 to 164;
    // the overlap is equal, which leaves a strip at 100 to 104 and one at 160 to 164. The caption
    // is shot minus design, 105 − 100 = 5.
    ASSERT_EQ(model.regions().size(), 2u);
    EXPECT_EQ(model.regions()[0].caption(), QStringLiteral("Δx 5 · Δy 0 px"));
    EXPECT_EQ(model.placedDesign().size(), QSize(400, 300));
    EXPECT_EQ(model.diffImage().size(), QSize(400, 300));
    // The placed design follows a nudge.
    model.setSelected(2);
    model.nudge(5, 0);
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(idle(model));
    EXPECT_EQ(model.dx(), 5);
    // The nudge moves the design's block from 100 to 105, right onto the shot's, so the block no
    // longer differs. The marks do: the first is at 25 in the design and at 20 in the shot, hence
    // −5.
    ASSERT_FALSE(model.regions().empty()) << "now the marks are off by 5 px";
    EXPECT_EQ(model.regions()[0].caption(), QStringLiteral("Δx -5 · Δy 0 px"));
    EXPECT_FALSE(model.selected()) << "a finished comparison clears the selection";
    // With an offset of 5, x = 106 shows design column 101, inside the block, and x = 102 shows
    // column 97, just left of it. Column 2 would be design column −3, which does not exist, so it
    // stays transparent.
    EXPECT_EQ(model.placedDesign().pixelColor(106, 120), QColor(Qt::black));
    EXPECT_EQ(model.placedDesign().pixelColor(102, 120), QColor(Qt::white)) << "the design's own ground";
    EXPECT_EQ(model.placedDesign().pixelColor(2, 120).alpha(), 0) << "left of the placed design";
}

TEST_F(DesignQAModelGuiTest, NudgeStepsAreWholePoints)
{
    struct Row {
        double scale;
        int step;
    };
    // A step is one point in pixels with the fraction dropped: 1.5 gives 1, not 2. At 3× a nudge
    // of (1, −2) moves the offset by (3, −6).
    const Row rows[] = { { 1, 1 }, { 1.5, 1 }, { 2, 2 }, { 3, 3 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        EditorWindowController* editor = PlusEditors::open(60, 40, row.scale);
        DesignQAModel model(*editor, *settings.defaults);
        // No design is set here; the offset moves all the same.
        model.nudge(1, -2);
        EXPECT_EQ(model.dx(), row.step);
        EXPECT_EQ(model.dy(), -2 * row.step);
        PlusEditors::closeAll();
    }
}

TEST_F(DesignQAModelGuiTest, StoredSettings)
{
    // Stored before the model is built, since the constructor reads them. The grid value is text
    // that cannot be read as a number, and the columns are left unset, so their 0 is the default.
    settings.defaults->setReal(DesignQAModel::thresholdKey, 12.5);
    settings.defaults->setString(DesignQAModel::gridKey, QStringLiteral("eight"));
    EditorWindowController* editor = PlusEditors::open(60, 40);
    DesignQAModel model(*editor, *settings.defaults);
    EXPECT_EQ(model.threshold(), 12.5);
    EXPECT_EQ(model.gridStep(), 8) << "not a number gives the default";
    EXPECT_EQ(model.columns(), 0);
    model.setThreshold(20);
    model.setGridStep(4);
    model.setColumns(12);
    // The setters write through to the settings at once, with no separate save.
    EXPECT_EQ(settings.defaults->realValue(DesignQAModel::thresholdKey), 20);
    EXPECT_EQ(settings.defaults->realValue(DesignQAModel::gridKey), 4);
    EXPECT_EQ(settings.defaults->realValue(DesignQAModel::columnsKey), 12);
}

TEST_F(DesignQAModelGuiTest, PutOnShotAddsLayerBoxesCountersAndCaptions)
{
    EditorWindowController* editor = editorWithMovedBlock(2);
    DesignQAModel model(*editor, *settings.defaults);
    // One moved block and one missing one.
    QImage design = withBlock(400, 300, QRect(100, 100, 60, 40));
    // The temporary painter ends with this statement, so the block is finished before the design
    // is handed over. The shot has nothing at this place, which makes it a missing block, not a
    // moved one.
    QPainter(&design).fillRect(QRect(250, 200, 40, 40), Qt::black);
    model.setDesign(design, QStringLiteral("d.png"));
    ASSERT_TRUE(idle(model));
    // Two strips from the moved block and one region for the missing block.
    ASSERT_EQ(model.regions().size(), 3u);
    const int before = static_cast<int>(editor->editorDocument()->annotations().size());
    ASSERT_TRUE(model.putOnShot());
    // Skips what the document held before, so the indexes below count from the design layer.
    const QList<Annotation> added = editor->editorDocument()->annotations().mid(before);
    QStringList kinds;
    for (const Annotation& annotation : added)
        kinds << rawValue(annotation.kind);
    // The layer, then box and counter per region, and a caption for each moved one.
    EXPECT_EQ(kinds.join(QLatin1Char(' ')),
        QStringLiteral("image rect counter text rect counter text rect counter"));
    // Index 0 is the layer, 1 to 3 and 4 to 6 are box, counter and caption of the two strips, and
    // 7 and 8 are box and counter of the missing block, which has no shift to caption. So added[8]
    // is the third counter.
    EXPECT_DOUBLE_EQ(added[0].opacity, 0.4);
    // The layer covers the shot in pixels, not in points, even at 2×.
    EXPECT_EQ(added[0].rect, QRectF(0, 0, 400, 300));
    EXPECT_EQ(added[1].rect, model.regions()[0].rect);
    EXPECT_EQ(added[1].width, 4) << "2 × scale";
    EXPECT_FALSE(added[1].shadow);
    EXPECT_EQ(added[2].number, 1);
    EXPECT_EQ(added[2].rect.size(), QSizeF(40, 40));
    EXPECT_EQ(added[3].text, model.regions()[0].caption());
    EXPECT_EQ(added[3].fontSize, 22);
    EXPECT_EQ(added[3].fill, 1);
    EXPECT_EQ(added[8].number, 3);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().title, QStringLiteral("3 regions differ"));
    EXPECT_EQ(toasts.back().subtitle, QStringLiteral("Select the design layer to change its opacity."));

    // The model outlives its editor here, and has to notice that instead of using it.
    PlusEditors::closeAll();
    EXPECT_FALSE(model.putOnShot()) << "the editor has gone";
}

TEST_F(DesignQAModelGuiTest, GridLayer)
{
    // 8 pt at 1×: lines every 8 px, every fourth stronger; two columns with 16 px gutters.
    const QImage grid = DesignQAModel::gridImage(100, 50, 8, 1, 2);
    ASSERT_EQ(grid.size(), QSize(100, 50));
    // Column 0 is the first line and one of the strong ones. The next check, at y = 8, hits the
    // second line, which is faint; its x = 3 lies in the left gutter, so no column tint adds to
    // the alpha.
    EXPECT_NEAR(grid.pixelColor(0, 3).alphaF(), 0.45, 0.01);
    EXPECT_NEAR(grid.pixelColor(3, 8).alphaF(), 0.18, 0.01) << "a faint line";
    EXPECT_EQ(grid.pixelColor(12, 3).alpha(), 0) << "gutter, between lines";
    EXPECT_GT(grid.pixelColor(20, 3).alpha(), 0) << "inside the first column";
    // Under two pixels a step draws nothing; too many columns draw none.
    const QImage none = DesignQAModel::gridImage(100, 50, 1, 1, 2);
    EXPECT_EQ(none.pixelColor(0, 0).alpha(), 0);
    // Forty columns need at least 39 gaps of 16 px, 624 px in an image 100 px wide. The pixel is
    // the one that was tinted with two columns, and it lies on no line, so alpha 0 means the
    // columns are gone.
    const QImage crowded = DesignQAModel::gridImage(100, 50, 8, 1, 40);
    EXPECT_EQ(crowded.pixelColor(20, 3).alpha(), 0);

    EditorWindowController* editor = PlusEditors::open(100, 50);
    DesignQAModel model(*editor, *settings.defaults);
    model.setGridStep(1);
    const int before = static_cast<int>(editor->editorDocument()->annotations().size());
    model.addGridLayer();
    // The layer is added even at step 1, where gridImage above draws no lines.
    EXPECT_EQ(editor->editorDocument()->annotations().size(), before + 1);
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back().title, QStringLiteral("Grid layer added"));
}

TEST_F(DesignQAModelGuiTest, ClipboardAndFiles)
{
    EditorWindowController* editor = PlusEditors::open(100, 50);
    DesignQAModel model(*editor, *settings.defaults);
    model.useClipboard();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, QStringLiteral("No image on the clipboard"));
    EXPECT_EQ(toasts[0].mood, KivMood::error);
    EXPECT_TRUE(model.design().isNull());
    const QString junk = folder.filePath(QStringLiteral("design.png"));
    // The name ends in .png but the content is text, so the load fails. The model then keeps its
    // empty design and starts no comparison.
    TestSupport::writeFile(junk, "not an image");
    EXPECT_FALSE(model.useDesignFile(junk));
    EXPECT_TRUE(model.design().isNull());
    EXPECT_FALSE(model.busy());
}

TEST_F(DesignQAModelGuiTest, ExportReport)
{
    EditorWindowController* editor = editorWithMovedBlock();
    DesignQAModel model(*editor, *settings.defaults);
    std::vector<QString> revealed;
    // Replaces the model's own hook with one that records the path, so the test can count the
    // calls.
    model.reveal = [&revealed](const QString& path) {
        revealed.push_back(path);
        return true;
    };
    // The report can be exported without a design. It writes two files but reveals one path.
    model.exportReport();
    EXPECT_EQ(revealed.size(), 1u);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, QStringLiteral("QA report saved"));
    EXPECT_EQ(toasts[0].mood, KivMood::saved);
    const QDir saves(folder.filePath(QStringLiteral("Shots")));
    EXPECT_EQ(saves.entryList(QDir::Files, QDir::Name).size(), 2);
    // An unwritable save folder reports the failure.
    TestSupport::writeFile(folder.filePath(QStringLiteral("taken")), "x");
    AppSettings::shared().setSaveFolderPath(folder.filePath(QStringLiteral("taken")));
    model.exportReport();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].title, QStringLiteral("Could not write the report"));
    EXPECT_FALSE(toasts[1].subtitle);
    EXPECT_EQ(toasts[1].mood, KivMood::error);
    EXPECT_EQ(revealed.size(), 1u) << "nothing more revealed";
}
