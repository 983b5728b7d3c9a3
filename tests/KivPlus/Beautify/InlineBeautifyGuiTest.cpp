// Beautify inside a real editor: Ctrl+B applies the stored settings, a burst of changes leaves the
// last one only, undo and redo flip the switch without a render, annotations stay on their pixels
// of the shot, and a crop renders the decoration again around the cropped shot.
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorKeyTable.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivPlus/Beautify/BeautifyRenderer.h"
#include "KivPlus/Beautify/ColorWell.h"
#include "KivPlus/Beautify/GradientSwatch.h"
#include "KivPlus/Beautify/InlineBeautify.h"
#include "KivPlus/Beautify/InlineBeautifyView.h"
#include "KivPlus/Kit/PlusSwitch.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "KivPlus/KivPlus.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <gtest/gtest.h>

namespace InlineBeautifyGuiTestLocal {

Annotation box(const QRectF& rect)
{
    Annotation annotation(AnnotationKind::rect);
    annotation.id = QUuid::createUuid();
    annotation.rect = rect;
    return annotation;
}

class InlineBeautifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stored.paddingPt = 20;
        stored.shadow = 0;
        stored.save();
        KivPlus::fillHooks();
    }
    void TearDown() override { PlusEditors::closeAll(); }

    BeautifySettings stored;

    static QSize layoutSize(const BeautifySettings& settings, const QSize& shot, double scale)
    {
        const BeautifyRenderer::Layout l
            = BeautifyRenderer::layout(settings, shot.width(), shot.height(), scale);
        return { l.canvasWidth, l.canvasHeight };
    }
};

} // namespace InlineBeautifyGuiTestLocal

using InlineBeautifyGuiTestLocal::InlineBeautifyTest;

TEST_F(InlineBeautifyTest, CtrlBAppliesTheStoredSettingsOnce)
{
    EditorWindowController* editor = PlusEditors::open(300, 200, 2);
    const EditorDocumentPtr document = editor->editorDocument();
    const qint64 plain = document->base().cacheKey();
    editor->perform(EditorKeyCommand::beautify);
    PlusEditors::settle();
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    EXPECT_TRUE(model.isOn());
    EXPECT_TRUE(editor->beautifyOpen());
    const auto decoration = document->decoration();
    ASSERT_TRUE(decoration);
    EXPECT_EQ(decoration->original.cacheKey(), plain);
    EXPECT_EQ(BeautifySettings::fromJson(decoration->info), stored);
    EXPECT_EQ(document->base().size(), layoutSize(stored, QSize(300, 200), 2));
    EXPECT_EQ(decoration->offset, QPointF(40, 40)) << "20 pt at 2 px per point";

    // Opening the background tab again while on renders nothing new.
    const qint64 decorated = document->base().cacheKey();
    InlineBeautify::open(*editor, InlineBeautify::Tab::background);
    PlusEditors::settle();
    EXPECT_EQ(document->base().cacheKey(), decorated);
}

TEST_F(InlineBeautifyTest, TheWatermarkTabDoesNotTurnBeautifyOn)
{
    EditorWindowController* editor = PlusEditors::open(120, 80);
    InlineBeautify::open(*editor, InlineBeautify::Tab::watermark);
    PlusEditors::settle();
    EXPECT_TRUE(editor->beautifyOpen());
    EXPECT_EQ(InlineBeautify::modelFor(*editor).tab(), InlineBeautify::Tab::watermark);
    EXPECT_FALSE(InlineBeautify::modelFor(*editor).isOn());
    EXPECT_FALSE(editor->editorDocument()->decoration());
}

TEST_F(InlineBeautifyTest, ABurstOfChangesLeavesOneDecorationTheLast)
{
    EditorWindowController* editor = PlusEditors::open(400, 300);
    const EditorDocumentPtr document = editor->editorDocument();
    const QImage plain = document->base();
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    model.setOn(true);
    BeautifySettings settings = model.settings();
    // A slider drag: many requests while earlier renders are still running.
    for (int padding = 1; padding <= 40; ++padding) {
        settings.paddingPt = padding;
        model.setSettings(settings);
    }
    PlusEditors::settle();
    const auto decoration = document->decoration();
    ASSERT_TRUE(decoration);
    EXPECT_EQ(BeautifySettings::fromJson(decoration->info)->paddingPt, 40);
    EXPECT_EQ(document->base().size(), QSize(480, 380));
    EXPECT_EQ(decoration->original.cacheKey(), plain.cacheKey()) << "rendered from the undecorated shot";
    EXPECT_EQ(BeautifySettings::load(), settings) << "the last value is the default of new panels";
    // The changes made within moments of each other are one undo step.
    document->undo();
    EXPECT_EQ(document->base().cacheKey(), plain.cacheKey());
    EXPECT_FALSE(model.isOn());

    document->redo();
    PlusEditors::settle();
    // A change once the decoration shows renders again from the shot under it, never around it.
    settings.paddingPt = 10;
    model.setSettings(settings);
    PlusEditors::settle();
    EXPECT_EQ(document->base().size(), QSize(420, 320));
    EXPECT_EQ(document->decoration()->original.cacheKey(), plain.cacheKey());
}

TEST_F(InlineBeautifyTest, UndoAndRedoFlipTheSwitchWithoutARender)
{
    EditorWindowController* editor = PlusEditors::open(200, 100);
    const EditorDocumentPtr document = editor->editorDocument();
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    model.setOn(true);
    PlusEditors::settle();
    ASSERT_TRUE(document->decoration());
    const qint64 decorated = document->base().cacheKey();

    document->undo();
    PlusEditors::settle();
    EXPECT_FALSE(model.isOn());
    EXPECT_FALSE(document->decoration());
    document->redo();
    PlusEditors::settle();
    EXPECT_TRUE(model.isOn());
    EXPECT_EQ(document->base().cacheKey(), decorated) << "the very image from before, no new render";
    EXPECT_EQ(document->undoStack().size(), 1);
}

TEST_F(InlineBeautifyTest, AnnotationsKeepTheirPixelsOfTheShot)
{
    EditorWindowController* editor = PlusEditors::open(200, 100);
    const EditorDocumentPtr document = editor->editorDocument();
    document->add(InlineBeautifyGuiTestLocal::box(QRectF(10, 10, 20, 20)));
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    const auto rectNow = [&] { return document->annotations().front().rect; };

    model.setOn(true);
    PlusEditors::settle();
    EXPECT_EQ(rectNow(), QRectF(30, 30, 20, 20)) << "a padding of 20 pt moves the shot by 20 px";
    BeautifySettings wider = model.settings();
    wider.paddingPt = 5;
    model.setSettings(wider);
    PlusEditors::settle();
    EXPECT_EQ(rectNow(), QRectF(15, 15, 20, 20));
    model.setOn(false);
    PlusEditors::settle();
    EXPECT_EQ(rectNow(), QRectF(10, 10, 20, 20));
    EXPECT_EQ(document->base().size(), QSize(200, 100));
}

TEST_F(InlineBeautifyTest, CropRendersTheDecorationAgainAroundTheCroppedShot)
{
    EditorWindowController* editor = PlusEditors::open(200, 100);
    const EditorDocumentPtr document = editor->editorDocument();
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    model.setOn(true);
    PlusEditors::settle();
    ASSERT_TRUE(document->decoration());
    // The crop is given in the decorated image's pixels: the shot's left half.
    document->crop(QRectF(20, 20, 100, 100));
    PlusEditors::settle();
    const auto decoration = document->decoration();
    ASSERT_TRUE(decoration) << "the re-render hook drew the background again";
    EXPECT_EQ(decoration->original.size(), QSize(100, 100));
    EXPECT_EQ(document->base().size(), QSize(140, 140));
    EXPECT_TRUE(model.isOn());
}

TEST_F(InlineBeautifyTest, AResultForAnImageNoLongerShownIsDropped)
{
    EditorWindowController* editor = PlusEditors::open(300, 200);
    const EditorDocumentPtr document = editor->editorDocument();
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    model.setOn(true);
    // Before the render lands the base image is replaced by an edit beautify knows nothing of.
    document->rotate90(true);
    PlusEditors::settle();
    EXPECT_FALSE(document->decoration());
    EXPECT_EQ(document->base().size(), QSize(200, 300));
    EXPECT_FALSE(model.isOn()) << "the switch follows the document";
}

TEST_F(InlineBeautifyTest, PanelSwitchAndColourWellWriteThroughTheModel)
{
    EditorWindowController* editor = PlusEditors::open(120, 80);
    InlineBeautify& model = InlineBeautify::modelFor(*editor);
    InlineBeautifyView view(model);
    EXPECT_FALSE(view.controls()->isEnabled()) << "the controls wait for the switch";
    view.backgroundSwitch()->switchButton()->click();
    PlusEditors::settle();
    EXPECT_TRUE(model.isOn());
    EXPECT_TRUE(view.controls()->isEnabled());
    ASSERT_TRUE(editor->editorDocument()->decoration());

    // A colour picked while a gradient is the background makes that colour the background.
    emit view.colorWell()->picked(QColor(10, 200, 30));
    PlusEditors::settle();
    EXPECT_EQ(model.settings().background, BeautifySettings::Background::color);
    EXPECT_NEAR(model.settings().color.g, 200 / 255.0, 1e-3);
    EXPECT_EQ(editor->editorDocument()->base().pixelColor(2, 2), QColor(10, 200, 30));

    // Undo in the document turns the switch off in the panel too.
    while (editor->editorDocument()->canUndo())
        editor->editorDocument()->undo();
    PlusEditors::settle();
    EXPECT_FALSE(view.backgroundSwitch()->isOn());
}

// A swatch whose gradient is close to the panel's ground (the night one on the dark panel, the mist
// one on the light panel) gets an outline that stands out; the others keep the quiet hairline.
TEST(GradientSwatchGuiTest, ASwatchLikeThePanelGetsAVisibleOutline)
{
    const QColor dark(0x1c, 0x1c, 0x1e);
    const QColor light(Qt::white);
    const QColor line(Qt::gray);
    const QColor strong(Qt::red);
    struct Row {
        const char* name;
        QColor ground;
        int preset;
        QColor expected;
    };
    const Row rows[] = {
        { "night on the dark panel", dark, 7, strong },
        { "warm gradient on the dark panel", dark, 0, line },
        { "mist on the light panel", light, 5, strong },
        { "night on the light panel", light, 7, line },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GradientSwatch::ringColor(GradientPreset::clamped(row.preset), row.ground, line, strong),
            row.expected);
    }
}
