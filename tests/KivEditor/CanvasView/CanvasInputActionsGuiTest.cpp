// Colour copy, same-colour regions, text masks and crop from the canvas.
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivKit/Kiv.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/CanvasHarness.h"
#include "tests/KivEditor/support/RenderFixtures.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// White paper with a black bar (text) and a flat blue panel.
QImage actionsPaper()
{
    QImage image = RenderFixtures::filled(400, 300, Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(100, 50, 120, 6), Qt::black);
    p.fillRect(QRect(250, 150, 100, 80), QColor(30, 90, 200));
    return image;
}

class CanvasInputActionsTest : public ::testing::Test {
protected:
    CanvasHarness h { actionsPaper(), QSize(800, 600) };
    QStringList toasts;
    decltype(Kiv::shared().toast) previousToast = Kiv::shared().toast;
    decltype(Kiv::shared().recognizeText) previousRecognizer = Kiv::shared().recognizeText;

    void SetUp() override
    {
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
    }
    void TearDown() override
    {
        Kiv::shared().toast = previousToast;
        Kiv::shared().recognizeText = previousRecognizer;
    }
    CanvasInput& input() { return h.canvas->input(); }
};

} // namespace

TEST_F(CanvasInputActionsTest, ColourCopyReadsThePixelOrTheInkAndIgnoresOutside)
{
    QGuiApplication::clipboard()->setText("before");
    input().copyColorAt(QPointF(-1, 10), false);
    input().copyColorAt(QPointF(400, 10), false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(toasts.isEmpty());

    input().copyColorAt(QPointF(150, 48), false);
    const QString white = QGuiApplication::clipboard()->text();
    input().copyColorAt(QPointF(150, 48), true);
    const QString ink = QGuiApplication::clipboard()->text();
    EXPECT_NE(white, "before");
    EXPECT_NE(white, ink);
    EXPECT_TRUE(ink.contains("000000") || ink.contains("0, 0, 0")) << ink.toStdString();
    EXPECT_EQ(toasts, (QStringList { "Colour copied", "Colour copied" }));
}

TEST_F(CanvasInputActionsTest, CtrlClickPicksTheSameColourPanel)
{
    const Annotation box = RenderFixtures::annotation(AnnotationKind::rect, QRectF(10, 10, 20, 20));
    h.document->add(box);
    h.model->setSelection({ box.id });
    h.model->setTool(EditorTool::select);
    h.click(h.view(QPointF(300, 200)), Qt::ControlModifier);
    EXPECT_EQ(h.model->region(), QRectF(250, 150, 100, 80));
    EXPECT_TRUE(h.model->selection().isEmpty());
    // Beside the image: nothing.
    h.model->setRegion(std::nullopt);
    h.click(h.view(QPointF(-20, 100)), Qt::ControlModifier);
    EXPECT_FALSE(h.model->region().has_value());
}

TEST_F(CanvasInputActionsTest, CropAppliesOnlyARealRegion)
{
    h.model->setTool(EditorTool::crop);
    h.model->setRegion(QRectF(10, 0, 1, 300));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.document->base().size(), QSize(400, 300));
    EXPECT_TRUE(h.model->region().has_value());
    EXPECT_TRUE(h.document->undoStack().isEmpty());

    h.model->setRegion(QRectF(100, 40, 40, 30));
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.document->base().size(), QSize(40, 30));
    EXPECT_FALSE(h.model->region().has_value());
    EXPECT_LE(h.model->zoom(), 1);
    EXPECT_EQ(h.document->undoStack().size(), 1);
}

TEST_F(CanvasInputActionsTest, TextMasksCoverRecognisedLinesOrTheWholeArea)
{
    RecognizedLine line;
    line.text = "text";
    line.rect = QRectF(100, 50, 120, 6);
    RecognizedLine other = line;
    other.rect = QRectF(100, 70, 120, 6);
    bool fails = false;
    Kiv::shared().recognizeText = [&](const QImage&, std::function<void(QList<RecognizedLine>)> done) {
        done(fails ? QList<RecognizedLine> {} : QList<RecognizedLine> { line, other });
    };
    // Before the lines are known: the whole area, and the toast that says so.
    input().maskTextInRect(QRectF(90, 40, 60, 50));
    ASSERT_EQ(h.document->annotations().size(), 1);
    EXPECT_EQ(h.document->annotations().first().rect, QRectF(89, 39, 62, 52));
    EXPECT_EQ(toasts, QStringList { "Still reading the text…" });
    TestSupport::drainMainQueue();

    h.document->undo();
    input().maskTextInRect(QRectF(90, 40, 60, 50));
    ASSERT_EQ(h.document->annotations().size(), 2);
    // Each line's part inside the area grown by 2, then by 1 more, whole pixels, coloured like
    // the paper around it.
    EXPECT_EQ(h.document->annotations()[0].rect, QRectF(99, 49, 54, 8));
    EXPECT_EQ(h.document->annotations()[1].rect, QRectF(99, 69, 54, 8));
    EXPECT_EQ(h.document->annotations()[0].color, RGBA(1, 1, 1, 1));
    EXPECT_EQ(h.document->undoStack().size(), 1);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(CanvasInputActionsTest, TextMasksWhenRecognitionFails)
{
    Kiv::shared().recognizeText
        = [](const QImage&, std::function<void(QList<RecognizedLine>)> done) { done({}); };
    h.model->recognizeText();
    TestSupport::drainMainQueue();
    input().maskTextInRect(QRectF(90, 40, 60, 50));
    // Nothing read: the whole area is covered, silently, as one step.
    ASSERT_EQ(h.document->annotations().size(), 1);
    EXPECT_EQ(h.document->annotations().first().rect, QRectF(89, 39, 62, 52));
    EXPECT_EQ(h.document->undoStack().size(), 1);
    EXPECT_TRUE(toasts.isEmpty());
}

// A highlighter laid along a recognised line stays on the image: highlighting the first word of a
// tight crop must not add a white strip beside it. A stroke that really runs off the image still
// grows the canvas.
TEST_F(CanvasInputActionsTest, HighlighterGrowsTheCanvasOnlyWhenItLeavesTheImage)
{
    RecognizedLine edge;
    edge.text = "Item";
    edge.rect = QRectF(3, 100, 60, 20);
    // Tall enough that its band's bounds pass the bottom edge by more than the 4-pixel leeway.
    RecognizedLine bottom;
    bottom.text = "Total";
    bottom.rect = QRectF(200, 260, 120, 40);
    Kiv::shared().recognizeText = [&](const QImage&, std::function<void(QList<RecognizedLine>)> done) {
        done({ edge, bottom });
    };
    h.model->setTool(EditorTool::highlighter);

    struct Row {
        const char* name;
        QPointF from, to;
        bool grows;
    };
    const Row rows[] = {
        { "along a line that starts at the left edge", { 8, 110 }, { 120, 110 }, false },
        { "along a line at the bottom edge", { 190, 280 }, { 330, 280 }, false },
        // Nothing to snap to: a free stroke 40 pixels past the side.
        { "off the right side over no text", { 300, 200 }, { 440, 200 }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        h.document->setAnnotationsLive({});
        // The lines of this base image (an undone growth is a new one) are known before the stroke.
        h.model->recognizeText();
        TestSupport::drainMainQueue();
        h.drag(h.view(row.from), h.view(row.to), {}, 8);
        ASSERT_EQ(h.document->annotations().size(), 1);
        const QSize size = h.document->base().size();
        EXPECT_EQ(size.height(), 300);
        if (row.grows)
            EXPECT_GT(size.width(), 440);
        else
            EXPECT_EQ(size.width(), 400);
        h.document->undo();
        ASSERT_EQ(h.document->base().size(), QSize(400, 300));
    }
}
