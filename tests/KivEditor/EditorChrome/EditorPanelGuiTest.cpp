// The style panel on a live model: which sections show, and that every control writes through
// the model as one undo step per drag.
#include "KivEditor/EditorChrome/ColorPanelBridge.h"
#include "KivEditor/EditorChrome/ColorPickSectionView.h"
#include "KivEditor/EditorChrome/ColorSwatchGrid.h"
#include "KivEditor/EditorChrome/CounterStepperRow.h"
#include "KivEditor/EditorChrome/CropSection.h"
#include "KivEditor/EditorChrome/EditorPanel.h"
#include "KivEditor/EditorChrome/SliderSection.h"
#include "KivEditor/EditorChrome/StrokeStyleChooser.h"
#include "KivEditor/EditorChrome/TipText.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/KivToggle.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include "KivKit/UI/EditorTokens.h"
#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace EditorPanelGuiTestLocal {

// Only keys with the "KivEditor." prefix go; the rest of the process-wide store stays. Without
// this, a tool style saved by one test would still be in the store when the next one builds its
// model.
void clearEditorDefaults()
{
    UserDefaults& store = UserDefaults::standard();
    for (const QString& key : store.keys()) {
        if (key.startsWith("KivEditor."))
            store.remove(key);
    }
}

// Delivers one left-button event straight to the widget and returns once it is handled, without an
// event loop. `at` is in the widget's own coordinates. `buttons` is the state after the event:
// left for a press or a move, none for a release.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Presses at `from`, moves to `to` in steps (the clock moving 0.05 s each), releases.
void drag(QWidget* w, QPointF from, QPointF to, ManualClock& clock, int steps = 20)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Counting from 1 makes the last move land exactly on `to` (20 / 20 = 1), so the release
    // brings no new position. With the default steps the drag lasts 1 s of test time, which a
    // caller still expects to be one undo step.
    for (int i = 1; i <= steps; ++i) {
        clock.advance(0.05);
        mouse(w, QEvent::MouseMove, from + (to - from) * (double(i) / steps), Qt::LeftButton);
    }
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The clock stands still between press and release, so both carry the same test time.
void click(QWidget* w, QPointF at)
{
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// The model works on the document and the panel refers to the model, so they are declared in that
// order and destroyed in reverse. The clock comes first because the document is given its address
// and must not outlive it.
class EditorPanelTest : public ::testing::Test {
protected:
    ManualClock clock;
    EditorDocumentPtr document;
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<EditorPanel> panel;

    void SetUp() override
    {
        // The language and the emptied store have to be in place before the model and panel are
        // built, since the tests compare English captions and expect unsaved styles.
        Lang::shared().setCurrent(AppLanguage::en);
        clearEditorDefaults();
        document = EditorFixtures::makeDocument(400, 300, 2, &clock);
        model = std::make_unique<EditorModel>(document);
        panel = std::make_unique<EditorPanel>(*model);
        panel->resize(240, 900);
        panel->show();
    }
    void TearDown() override
    {
        // The panel goes while its model is still alive, and before the language is put back, so
        // it isn't there to react to that change.
        panel.reset();
        Lang::shared().setCurrent(AppLanguage::en);
    }

    // Adds directly to the document, not through the model, so no tool style is applied to the new
    // annotation here. The extra second keeps this change apart in time from whatever the test
    // does next.
    QUuid add(AnnotationKind kind, QRectF rect = QRectF(10, 10, 40, 40))
    {
        Annotation a(kind);
        a.rect = rect;
        document->add(a);
        clock.advance(1);
        return a.id;
    }
    // Returns a copy: a change to it reaches the document only through updateAnnotation. An
    // unknown id records a failure and yields a plain rect, so the caller can carry on without a
    // null check.
    Annotation find(const QUuid& id) const
    {
        for (const Annotation& a : document->annotations()) {
            if (a.id == id)
                return a;
        }
        ADD_FAILURE() << "no such annotation";
        return Annotation(AnnotationKind::rect);
    }
    // Runs the pending events so that widgets have their final sizes. Call it before computing a
    // press position from a width or a rect.
    void layOut() { QApplication::processEvents(); }
};

} // namespace EditorPanelGuiTestLocal

using EditorPanelTest = EditorPanelGuiTestLocal::EditorPanelTest;

TEST_F(EditorPanelTest, SectionsFollowTheStyleToolAndSelection)
{
    using S = StylePanelSection;
    model->setTool(EditorTool::select);
    EXPECT_EQ(panel->shownSections(), QList<S>({ S::header, S::snap }));
    EXPECT_EQ(panel->titleLabel()->text(), EditorTools::title(EditorTool::select));
    EXPECT_TRUE(panel->countLabel()->isHidden());
    EXPECT_FALSE(panel->tipLabel()->text().contains("Spotlight darkness"));

    const QUuid rect = add(AnnotationKind::rect);
    const QUuid a1 = add(AnnotationKind::arrow);
    const QUuid a2 = add(AnnotationKind::arrow);
    // Two of the three are arrows and the list starts with one, yet the panel is expected to take
    // its title and sections from the rect, which was added first.
    model->setSelection({ a2, rect, a1 });
    EXPECT_EQ(panel->titleLabel()->text(), EditorTools::title(EditorTool::rect));
    EXPECT_EQ(panel->countLabel()->text(), "3 selected");
    EXPECT_EQ(panel->shownSections(), StylePanelLayout::sections(EditorTool::rect, false));
    EXPECT_TRUE(panel->tipLabel()->text().contains("Spotlight darkness"));
    // shownSections() is the panel's own account; this loop also checks that the section widgets
    // are really visible.
    for (StylePanelSection s : StylePanelLayout::sections(EditorTool::rect, false))
        EXPECT_TRUE(panel->section(s)->isVisible()) << int(s);
    EXPECT_FALSE(panel->section(S::fontSize)->isVisible());

    // With a picture selected, the style sections give way to layer opacity alone, between the
    // header and the snap switch.
    const QUuid picture = document->pasteImage(EditorFixtures::solidImage(20, 20));
    model->setSelection({ picture });
    EXPECT_EQ(panel->shownSections(), QList<S>({ S::header, S::layerOpacity, S::snap }));
    EXPECT_EQ(panel->countLabel()->text(), "1 selected");

    // The language is switched first and a second panel is then built on the same model, so its
    // texts are made in Vietnamese from the start. The fixture's panel plays no part in these
    // checks.
    Lang::shared().setCurrent(AppLanguage::vi);
    EditorPanel vietnamese(*model);
    EXPECT_EQ(vietnamese.countLabel()->text(), "Đã chọn 1");
    // The width section has its own caption for the counter tool, beginning with the word for
    // size.
    model->setTool(EditorTool::counter);
    EXPECT_TRUE(vietnamese.slider(S::width)->label()->text().startsWith("Cỡ · "));
}

TEST_F(EditorPanelTest, SliderDragIsOneUndoStepAndStoresTheToolStyle)
{
    model->setTool(EditorTool::select);
    const QUuid rect = add(AnnotationKind::rect);
    const QUuid a1 = add(AnnotationKind::arrow);
    const QUuid a2 = add(AnnotationKind::arrow);
    model->setSelection({ rect, a1, a2 });
    layOut();
    // Counted after the three adds, so that only the drag can make the difference.
    const qsizetype undoBefore = document->undoStack().size();

    PanelSlider* fill = panel->slider(StylePanelSection::fill)->slider();
    // Guards the geometry: in a slider that was never laid out, half the width would say nothing
    // about the value.
    ASSERT_GT(fill->width(), 100);
    // The fill runs from 0 to 1 over the track, so letting go at half the width must give 0.5. The
    // last move falls exactly there, which allows the tight tolerance below.
    EditorPanelGuiTestLocal::drag(fill, QPointF(1, 12), QPointF(fill->width() * 0.5, 12), clock);
    EXPECT_EQ(document->undoStack().size(), undoBefore + 1);
    for (const QUuid& id : { rect, a1, a2 })
        EXPECT_NEAR(find(id).fill, 0.5, 1e-9);
    EXPECT_NEAR(model->style(EditorTool::rect).fill, 0.5, 1e-9);
    // Read back from the store instead of the model, which shows that the drag was also saved for
    // the tool.
    const auto stored = ToolStyle::stored(EditorTool::rect, UserDefaults::standard());
    EXPECT_NEAR(stored.fill, 0.5, 1e-9);
    EXPECT_TRUE(UserDefaults::standard().keys().contains("KivEditor.style.rect"));
    EXPECT_EQ(panel->slider(StylePanelSection::fill)->label()->text(), "Fill inside · 50%");

    // A single undo has to bring all three annotations back to the fill of 0 they were added with.
    document->undo();
    for (const QUuid& id : { rect, a1, a2 })
        EXPECT_EQ(find(id).fill, 0);
}

TEST_F(EditorPanelTest, LayerOpacityLeavesEveryStyleAlone)
{
    model->setTool(EditorTool::select);
    const QUuid picture = document->pasteImage(EditorFixtures::solidImage(20, 20));
    const QUuid other = document->pasteImage(EditorFixtures::solidImage(10, 10));
    Annotation full = find(picture);
    full.opacity = 1;
    document->updateAnnotation(full);
    Annotation faint = find(other);
    // The second picture gets a different opacity, so that any write to it during the drag would
    // show.
    faint.opacity = 0.8;
    document->updateAnnotation(faint);
    clock.advance(1);
    model->setSelection({ picture, other });
    layOut();
    // The key list and all tool styles are kept for comparison: layer opacity belongs to the
    // picture and must not end up in either.
    const QStringList keysBefore = UserDefaults::standard().keys();
    const auto stylesBefore = model->styles();
    const qsizetype undoBefore = document->undoStack().size();

    SliderSection* opacity = panel->slider(StylePanelSection::layerOpacity);
    // Both pictures are selected, but the label shows the first one's 100% and not the other's
    // 80%.
    EXPECT_EQ(opacity->label()->text(), "Layer opacity · 100%");
    PanelSlider* bar = opacity->slider();
    // 50 % of 0.1…1 sits at 4/9 of the track.
    EditorPanelGuiTestLocal::drag(
        bar, QPointF(bar->width() - 1, 12), QPointF(bar->width() * 4.0 / 9.0, 12), clock);
    // The value is 0.1 + 0.9 × share of the track, here 0.1 + 0.9 × 4/9 = 0.5. Only the picture
    // whose value the slider shows is changed; the other keeps exactly 0.8.
    EXPECT_NEAR(find(picture).opacity, 0.5, 1e-9);
    EXPECT_EQ(find(other).opacity, 0.8);
    EXPECT_EQ(document->undoStack().size(), undoBefore + 1);
    EXPECT_EQ(UserDefaults::standard().keys(), keysBefore);
    EXPECT_EQ(model->styles(), stylesBefore);
    EXPECT_EQ(opacity->label()->text(), "Layer opacity · 50%");
}

TEST_F(EditorPanelTest, TogglesSwatchesAndStrokesWriteThroughTheModel)
{
    // The text tool starts with its bubble on: turn it off while nothing is selected.
    model->setTool(EditorTool::text);
    // A tool style keeps its fill as a number even where the panel offers a switch, so the
    // function passed in turns the flag into 1 or 0.
    model->setStyleFlag(StyleField::fill, false, [](ToolStyle& s, bool on) { s.fill = on ? 1 : 0; });
    model->setTool(EditorTool::select);
    const QUuid t1 = add(AnnotationKind::text);
    const QUuid t2 = add(AnnotationKind::text);
    model->setSelection({ t1, t2 });
    layOut();
    KivToggle* bubble = panel->toggle(StylePanelSection::bubble);
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_FALSE(bubble->isChecked());
    const qsizetype undoBefore = document->undoStack().size();
    // The press aims at the switch itself, not at the middle of the whole row.
    EditorPanelGuiTestLocal::click(bubble, bubble->switchRect().center());
    EXPECT_EQ(find(t1).fill, 1);
    EXPECT_EQ(find(t2).fill, 1);
    // Besides both selected texts, the text tool's own style takes the new value, all within the
    // one undo step counted below.
    EXPECT_EQ(model->style(EditorTool::text).fill, 1);
    EXPECT_EQ(document->undoStack().size(), undoBefore + 1);
    EXPECT_TRUE(bubble->isChecked());

    // A swatch with nothing selected changes only the tool's stored colour.
    model->setTool(EditorTool::arrow);
    ColorSwatchGrid* grid = panel->swatches();
    const qsizetype undoSwatch = document->undoStack().size();
    // itemRect() and swatches() share their index, so the click on item 3 must store colour 3.
    EditorPanelGuiTestLocal::click(grid, grid->itemRect(3).center());
    EXPECT_EQ(model->style(EditorTool::arrow).color, grid->swatches()[3]);
    // No annotation was touched, so there is nothing to undo.
    EXPECT_EQ(document->undoStack().size(), undoSwatch);
    // Seven palette colours and the Other button. A custom colour takes index 7 and pushes Other
    // to 8, which makes nine.
    EXPECT_EQ(grid->itemCount(), 8);
    // A colour outside the palette shows as a ringed custom swatch before the Other button.
    model->setColor(RGBA(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(grid->itemCount(), 9);
    EXPECT_EQ(grid->swatches()[7], RGBA(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(grid->toolTipFor(8), "Other colour");
    // Going back to a palette colour removes the custom swatch again.
    EditorPanelGuiTestLocal::click(grid, grid->itemRect(0).center());
    EXPECT_EQ(grid->itemCount(), 8);

    StrokeStyleChooser* strokes = panel->strokeChooser();
    EditorPanelGuiTestLocal::click(strokes, strokes->segmentRect(2).center());
    EXPECT_EQ(model->style(EditorTool::arrow).stroke, StrokeKind::scribble);
    EXPECT_EQ(strokes->current(), StrokeKind::scribble);
}

TEST_F(EditorPanelTest, CounterCropAndColourPickSections)
{
    model->setTool(EditorTool::counter);
    // With no counter in the document there is nothing to renumber: the start row is dimmed to
    // half and the step row is hidden.
    EXPECT_EQ(panel->startRow()->stepper().opacity, 0.5);
    EXPECT_TRUE(panel->stepRow()->isHidden());
    for (int i = 0; i < 3; ++i)
        add(AnnotationKind::counter, QRectF(20 * i, 10, 20, 20));
    layOut();
    EXPECT_EQ(panel->startRow()->stepper().number, 1);
    // Plus on the start number moves the whole series, so 1, 2, 3 becomes 2, 3, 4 and the distance
    // between neighbours stays 1.
    EditorPanelGuiTestLocal::click(panel->startRow(), panel->startRow()->plusRect().center());
    QList<int> numbers;
    for (const Annotation& a : document->annotations())
        numbers << a.number;
    EXPECT_EQ(numbers, QList<int>({ 2, 3, 4 }));

    model->setTool(EditorTool::crop);
    CropSection* crop = panel->cropSection();
    EXPECT_TRUE(crop->hintLabel()->isVisible());
    // The document has two pixels per point: 301 / 2 = 150.5 is shown as 151, and 200 / 2 as 100.
    model->setRegion(QRectF(0, 0, 301, 200));
    EXPECT_EQ(crop->sizeLabel()->text(), "151 × 100 pt");
    EXPECT_FALSE(crop->hintLabel()->isVisible());
    crop->cancelButton()->click();
    EXPECT_FALSE(model->region());
    EXPECT_TRUE(crop->hintLabel()->isVisible());

    model->setTool(EditorTool::color);
    EXPECT_EQ(panel->colorPick()->text(), "Point at the image");
    // The readout is the hex form of the hovered colour: 255 is FF, 107 is 6B and 61 is 3D.
    model->readouts().setHoverColor(QColor(255, 107, 61));
    EXPECT_EQ(panel->colorPick()->shownColor(), QColor(255, 107, 61));
    EXPECT_EQ(panel->colorPick()->text(), "#FF6B3D");
}

TEST_F(EditorPanelTest, PanelIsItsFixedWidthOnTheSurfaceColour)
{
    EXPECT_EQ(panel->width(), 240);
    const QImage shot = panel->grab().toImage();
    // The sample lies 2 px from the left edge at half height, where the background shows. The
    // token is resolved against the panel so that both sides use the same theme.
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), Ed::surfaceAlt().resolve(panel.get()));
    model->setBeautifyOpen(true);
    // No beautify panel is installed: the style face stays, at the wider width.
    EXPECT_FALSE(panel->showsBeautify());
    EXPECT_EQ(panel->width(), 300);
}

TEST(ColorPanelBridge, NewestClientWinsAndOnlyItsOwnDetachEnds)
{
    ColorPanelBridge& bridge = ColorPanelBridge::shared();
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    QList<QColor> toFirst, toSecond;
    // The QObject serves as the client's identity: detach() is given the same pointer, and the
    // bridge notices when it is destroyed.
    bridge.attach(Qt::red, first.get(), [&](const QColor& c) { toFirst << c; });
    // Setting the panel to the client's colour reports nothing.
    EXPECT_EQ(bridge.panel()->currentColor(), QColor(Qt::red));
    EXPECT_TRUE(toFirst.isEmpty());
    // Attaching a second client replaces the first without a detach. The half-transparent blue
    // also shows that the panel keeps a client's alpha.
    bridge.attach(QColor(0, 0, 255, 128), second.get(), [&](const QColor& c) { toSecond << c; });
    EXPECT_EQ(bridge.panel()->currentColor().alpha(), 128);
    // The first client has already been replaced, so its late detach must not end the second one's
    // session: the green below still reaches the second.
    bridge.detach(first.get());
    bridge.panel()->setCurrentColor(Qt::green);
    EXPECT_TRUE(toFirst.isEmpty());
    ASSERT_FALSE(toSecond.isEmpty());
    // Only the latest report is compared, which leaves open how many the panel sends for one
    // change.
    EXPECT_EQ(toSecond.last(), QColor(Qt::green));
    const qsizetype reported = toSecond.size();
    bridge.detach(second.get());
    bridge.panel()->setCurrentColor(Qt::yellow);
    EXPECT_EQ(toSecond.size(), reported);

    // A client that goes away without detaching is dropped at the next change.
    bridge.attach(Qt::red, first.get(), [&](const QColor& c) { toFirst << c; });
    first.reset();
    bridge.panel()->setCurrentColor(Qt::cyan);
    EXPECT_TRUE(toFirst.isEmpty());
    // Nothing may stay attached to the shared bridge here, because the callbacks refer to lists
    // local to this test.
    EXPECT_FALSE(bridge.isAttached());
    // The colour panel is shared by the whole process and would otherwise stay on screen after the
    // test.
    bridge.panel()->hide();
}

TEST(EditorPanelBeautify, ShowsTheHookViewUntilDone)
{
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(200, 100));
    ASSERT_TRUE(editor);
    int built = 0;
    // Counts how often a view is asked for, so the test can tell building one on opening from
    // building one at each model change.
    EditorHooks::shared().beautifyPanel = [&](EditorWindowController&) {
        ++built;
        return new QLabel("beautify");
    };
    EditorPanel panel(editor->model());
    editor->model().setBeautifyOpen(true);
    EXPECT_TRUE(panel.showsBeautify());
    EXPECT_EQ(panel.width(), 300);
    // The window's own panel builds one too; later changes of the model build none again.
    const int opened = built;
    EXPECT_GE(opened, 1);
    // Flipping snap is a model change that has nothing to do with beautify, so the count must stay
    // where it was.
    editor->model().setSnap(!editor->model().snap());
    EXPECT_EQ(built, opened);
    // Done writes to the model, and the panel returns to its style face because the model says so.
    panel.doneButton()->click();
    EXPECT_FALSE(editor->model().beautifyOpen());
    EXPECT_FALSE(panel.showsBeautify());
    EditorWindowHarness::closeAllEditors();
}

// The tip is measured once per text and width and kept: after switching tools back and forth its
// height at any width is the one a tip made afresh for that text finds, and a narrower tip is taller.
TEST_F(EditorPanelTest, TheTipKeepsTheHeightOfItsOwnTextAtEveryWidth)
{
    // Rect and select each come up twice with other tools in between, so a height kept for the
    // wrong text would show on the return.
    const EditorTool tools[] = { EditorTool::rect, EditorTool::select, EditorTool::spotlight,
        EditorTool::rect, EditorTool::text, EditorTool::select };
    for (const EditorTool tool : tools) {
        SCOPED_TRACE(int(tool));
        model->setTool(tool);
        layOut();
        const TipText* tip = panel->tipLabel();
        EXPECT_EQ(tip->text(), QStringLiteral("Tip · ") + StylePanelLayout::tipBody(model->styleTool()));
        int wider = 0;
        // Widths go from wide to narrow, and `wider` holds the height found at the width before,
        // starting from 0.
        for (const int width : { 400, 200, 120 }) {
            // A new tip has no kept heights to fall back on. It needs the panel tip's font, or its
            // lines would break elsewhere; the colours have no bearing on the height.
            TipText fresh;
            fresh.setFont(tip->font());
            fresh.setTip(
                QStringLiteral("Tip"), Qt::black, StylePanelLayout::tipBody(model->styleTool()), Qt::gray);
            const int height = tip->heightForWidth(width);
            EXPECT_EQ(height, fresh.heightForWidth(width)) << width;
            // Equal heights are allowed, because a short text can take the same number of lines at
            // two widths.
            EXPECT_GE(height, wider) << width;
            wider = height;
        }
    }
}
