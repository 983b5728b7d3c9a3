/*
 * Drives an EditorModel over a real document and checks that one call reaches the right places:
 * the annotations, the style of a tool, the undo stack, the stored defaults and the canvas. Each
 * test starts from cleared "KivEditor." defaults and an empty selection, so widths, tools and
 * units begin the same way. The document has a scale of 2, so a style value such as a width of 5
 * lands in an annotation as 10. Time moves only when a test advances the clock, and queued
 * announcements are delivered by draining the main queue.
 */
#include "KivEditor/EditorModel.h"

#include "KivEditor/TextBlock.h"
#include "KivKit/Files/FileNamer.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Theme.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace EditorFixtures;

namespace {

// Records what the model tells its canvas.
struct CanvasRecorder : QObject, EditorCanvasObserver {
    // Names in the order they arrive, so a test can check the sequence as well as the set. It
    // grows from SetUp on; clear it just before the step under test.
    QStringList calls;
    void documentDidChange() override { calls << "document"; }
    void documentDidChangeLive() override { calls << "live"; }
    void selectionDidChange(const QSet<QUuid>&, const QSet<QUuid>&) override { calls << "selection"; }
    void regionDidChange(const std::optional<QRectF>&, const std::optional<QRectF>&) override
    {
        calls << "region";
    }
    void toolDidChange() override { calls << "tool"; }
    void endTextEditing() override { calls << "endText"; }
    void redrawAll() override { calls << "redraw"; }
};

class EditorModelTest : public ::testing::Test {
protected:
    // Declared before the document, whose initializer takes this clock's address.
    ManualClock clock;
    EditorDocumentPtr document = makeDocument(400, 300, 2, &clock);
    std::unique_ptr<EditorModel> model;
    CanvasRecorder canvas;

    void SetUp() override
    {
        // The model keeps tool styles and the last tool under this prefix. The keys go before the
        // model is built, or a width set by one test would be the starting width of the next.
        UserDefaults& store = UserDefaults::standard();
        for (const QString& key : store.keys()) {
            if (key.startsWith("KivEditor."))
                store.remove(key);
        }
        model = std::make_unique<EditorModel>(document);
        model->setCanvas(&canvas, &canvas);
    }

    // Returns the annotation as it was when added. Its id finds the document's own one later, but
    // its other fields do not follow edits; read those through stored().
    Annotation added(AnnotationKind kind, QRectF rect = QRectF(10, 10, 40, 40))
    {
        Annotation a(kind);
        a.rect = rect;
        document->add(a);
        return a;
    }

    const Annotation& stored(const QUuid& id) const
    {
        for (const Annotation& a : document->annotations()) {
            if (a.id == id)
                return a;
        }
        // Throwing ends the test at once when an id is gone, instead of comparing against some
        // default annotation.
        throw std::runtime_error("no such annotation");
    }
};

} // namespace

TEST_F(EditorModelTest, WidthSetterWithAndWithoutSelection)
{
    model->setTool(EditorTool::select);
    const Annotation box = added(AnnotationKind::rect);
    // Counted after the box is added, because that add is an undo step of its own.
    const qsizetype steps = document->undoStack().size();
    model->setWidth(6); // nothing selected: only the select tool's style
    EXPECT_EQ(model->style(EditorTool::select).width, 6);
    EXPECT_EQ(document->undoStack().size(), steps);
    EXPECT_TRUE(UserDefaults::standard().dataValue("KivEditor.style.select"));

    // With a selection the setter writes to the annotation and to the style of the tool for its
    // kind, here rect, although select is the current tool. The annotation gets 5 × 2 = 10, while
    // the style keeps the unscaled 5.
    model->setSelection({ box.id });
    model->setWidth(5);
    EXPECT_EQ(stored(box.id).width, 10);
    EXPECT_EQ(model->style(EditorTool::rect).width, 5);
    EXPECT_EQ(ToolStyle::stored(EditorTool::rect, UserDefaults::standard()).width, 5);
    // Half a second after the last edit the new width still joins the same undo step; a full
    // second later it opens a new one.
    clock.advance(0.5);
    model->setWidth(7);
    EXPECT_EQ(document->undoStack().size(), steps + 1); // one step for both
    clock.advance(1.0);
    model->setWidth(9);
    EXPECT_EQ(document->undoStack().size(), steps + 2);
    // The first undo takes 9 back to 7, the second takes 7 and 5 back together, which leaves the 8
    // the box was added with.
    document->undo();
    document->undo();
    EXPECT_EQ(stored(box.id).width, 8);
}

TEST_F(EditorModelTest, StyleFieldsPerKind)
{
    model->setTool(EditorTool::select);
    const Annotation counter = added(AnnotationKind::counter, QRectF(100, 100, 20, 20));
    const Annotation pixels = added(AnnotationKind::pixelate);
    const Annotation arrow = added(AnnotationKind::arrow);
    const Annotation spot = added(AnnotationKind::spotlight);

    model->setSelection({ counter.id });
    model->setWidth(4); // disc (3.5 × 4 + 14) × 2 = 56 around the old centre
    // The old centre is (100 + 10, 100 + 10) = (110, 110), and half of 56 is 28, so the new corner
    // is 110 - 28 = 82 on both axes.
    EXPECT_EQ(stored(counter.id).rect, QRectF(82, 82, 56, 56));
    EXPECT_EQ(stored(counter.id).width, 8);

    // A mixed selection: each annotation takes only the fields its kind has, so the solid flag
    // changes the pixelate box and passes over the arrow.
    model->setSelection({ pixels.id, arrow.id, spot.id });
    model->setStyleFlag(StyleField::solid, true, [](ToolStyle& s, bool v) { s.solid = v; });
    // Solid is a kind of its own and not a flag on the annotation, so switching it rewrites the
    // kind, and the colour becomes opaque black with it.
    EXPECT_EQ(stored(pixels.id).kind, AnnotationKind::solid);
    EXPECT_EQ(stored(pixels.id).color, RGBA(0, 0, 0, 1));
    EXPECT_EQ(stored(arrow.id).kind, AnnotationKind::arrow);
    model->setStyleFlag(StyleField::solid, false, [](ToolStyle& s, bool v) { s.solid = v; });
    EXPECT_EQ(stored(pixels.id).kind, AnnotationKind::pixelate);
    EXPECT_EQ(stored(pixels.id).param, 12 * 2); // the pixelate tool's block × scale

    model->setColor(RGBA(0, 1, 0, 1)); // spotlight and pixelate keep their colours
    EXPECT_EQ(stored(arrow.id).color, RGBA(0, 1, 0, 1));
    EXPECT_EQ(stored(spot.id).color, RGBA::defaultColor());
    // The black dates from the solid switch. Turning solid off restored the kind and the block
    // size but left the colour, and the green does not reach it either.
    EXPECT_EQ(stored(pixels.id).color, RGBA(0, 0, 0, 1));

    model->setSelection({ arrow.id });
    // A copy, so that the comparison below sees a change to any field the annotation's equality
    // covers.
    const Annotation before = stored(arrow.id);
    model->setFontSize(40); // no effect on an arrow, only on the arrow tool's style
    EXPECT_EQ(stored(arrow.id), before);
    EXPECT_EQ(model->style(EditorTool::arrow).fontSize, 40);
    model->setStyleFlag(StyleField::outline, true, [](ToolStyle& s, bool v) { s.outline = v; });
    EXPECT_EQ(stored(arrow.id).outline, true);
    // The outline is optional: on is stored as true, but off is stored as no value at all, and so
    // the key is missing from the JSON.
    model->setStyleFlag(StyleField::outline, false, [](ToolStyle& s, bool v) { s.outline = v; });
    EXPECT_FALSE(stored(arrow.id).outline.has_value());
    EXPECT_FALSE(stored(arrow.id).toJson().contains("outline"));
}

TEST_F(EditorModelTest, TextBoxFollowsFillAndFontSize)
{
    model->setTool(EditorTool::select);
    Annotation text(AnnotationKind::text);
    text.rect = QRectF(5, 6, 10, 10);
    text.text = QStringLiteral("Xin chào");
    text.fontSize = 30;
    document->add(text);
    model->setSelection({ text.id });
    // The expected sizes are built from a measurement with the same text and font at size 30, so
    // they hold for whatever font the machine has. The limit is 40 times the font size, 1200 here.
    const QSizeF measured
        = TextBlock(text.text, Theme::nsUIFont(30, Theme::Weight::semibold), 40 * 30).size();
    model->setStyleValue(StyleField::fill, 1, [](ToolStyle& s, double v) { s.fill = v; });
    const QRectF bubble = stored(text.id).rect;
    // The box grows to the right and downwards; its top left corner stays where the text was put.
    EXPECT_EQ(bubble.topLeft(), QPointF(5, 6));
    EXPECT_DOUBLE_EQ(bubble.width(), 2 + std::ceil(measured.width()) + 33);
    EXPECT_DOUBLE_EQ(bubble.height(), std::ceil(measured.height()) + 21.6);
    // Without a fill the margins shrink from 33 to 4 across and from 21.6 to 2 down, so the same
    // text gives a box 29 narrower and 19.6 lower.
    model->setStyleValue(StyleField::fill, 0, [](ToolStyle& s, double v) { s.fill = v; });
    EXPECT_DOUBLE_EQ(stored(text.id).rect.width(), 2 + std::ceil(measured.width()) + 4);
    EXPECT_DOUBLE_EQ(stored(text.id).rect.height(), std::ceil(measured.height()) + 2);
}

TEST_F(EditorModelTest, NewAnnotationsFromStyles)
{
    model->setWidth(10); // the current tool's style (arrow by default)
    ToolStyle measure = ToolStyle::defaults(EditorTool::measure);
    measure.color = RGBA(0, 0, 1, 1);
    measure.shadow = true;
    const Annotation ruler = model->newAnnotation(AnnotationKind::measure, EditorTool::measure);
    EXPECT_EQ(ruler.color, RGBA(1, 201 / 255.0, 77 / 255.0, 1));
    EXPECT_EQ(ruler.width, 3);
    EXPECT_FALSE(ruler.shadow);
    EXPECT_EQ(model->newAnnotation(AnnotationKind::magnifier, EditorTool::magnifier).width, 6);
    // The 10 set on the arrow tool above, times the scale of 2.
    EXPECT_EQ(model->newAnnotation(AnnotationKind::arrow, EditorTool::arrow).width, 20);

    model->setTool(EditorTool::pixelate);
    model->setStyleFlag(StyleField::solid, true, [](ToolStyle& s, bool v) { s.solid = v; });
    // The caller asks for pixelate, but the tool's solid flag decides the kind, with the same
    // black that a selected box gets from the switch.
    const Annotation box = model->newAnnotation(AnnotationKind::pixelate, EditorTool::pixelate);
    EXPECT_EQ(box.kind, AnnotationKind::solid);
    EXPECT_EQ(box.color, RGBA(0, 0, 0, 1));

    model->setTool(EditorTool::highlighter);
    model->setStyleFlag(StyleField::outline, true, [](ToolStyle& s, bool v) { s.outline = v; });
    // The style has its outline on, yet a new highlighter mark carries no outline value and no
    // shadow. The rule sits in newAnnotation, not in the style.
    EXPECT_FALSE(model->newAnnotation(AnnotationKind::highlighter, EditorTool::highlighter).outline);
    EXPECT_FALSE(model->newAnnotation(AnnotationKind::highlighter, EditorTool::highlighter).shadow);
}

TEST_F(EditorModelTest, ToolChangesAndSelectionPruning)
{
    const Annotation box = added(AnnotationKind::rect);
    model->setTool(EditorTool::crop);
    model->setRegion(QRectF(1, 2, 3, 4));
    model->setTool(EditorTool::select);
    EXPECT_FALSE(model->region()); // leaving crop clears the region
    model->setSelection({ box.id });
    // Drops the calls made by the steps so far, so that what follows is judged alone.
    canvas.calls.clear();
    // Choosing the tool that is already current does nothing: no call to the canvas, and the
    // selection stays.
    model->setTool(EditorTool::select);
    EXPECT_TRUE(canvas.calls.isEmpty());
    EXPECT_EQ(model->selection(), QSet<QUuid> { box.id });
    model->setTool(EditorTool::arrow);
    EXPECT_TRUE(model->selection().isEmpty());
    // The order matters to the canvas: text editing ends first, then the selection empties, and
    // only then is the new tool announced.
    EXPECT_EQ(canvas.calls, (QStringList { "endText", "selection", "tool" }));
    EXPECT_EQ(UserDefaults::standard().stringValue("KivEditor.lastTool"), "arrow");

    model->setTool(EditorTool::select);
    const Annotation other = added(AnnotationKind::line);
    model->setSelection({ box.id, other.id });
    // Both later expectations count from this one reading: the undo adds 1, the add after it 2
    // more, which makes 3.
    const int tick = model->tick();
    document->undo(); // removes `other`
    // The model drops ids whose annotation has left the document and keeps the others selected.
    EXPECT_EQ(model->selection(), QSet<QUuid> { box.id });
    EXPECT_EQ(model->tick(), tick + 1);
    document->add(Annotation(AnnotationKind::rect));
    EXPECT_EQ(model->tick(), tick + 3); // a recorded edit announces twice
}

TEST_F(EditorModelTest, Readouts)
{
    model->setTool(EditorTool::select);
    const Annotation box = added(AnnotationKind::rect, QRectF(0, 0, 101, 51));
    model->setSelection({ box.id });
    // At scale 2 the box is 50.5 × 25.5 points, and both halves round up, to 51 × 26.
    EXPECT_EQ(model->readouts().activeBoxText(), QStringLiteral("51 \u00D7 26"));
    model->setUnitPx(true);
    EXPECT_EQ(model->readouts().activeBoxText(), QStringLiteral("101 \u00D7 51"));
    model->setSelection({});
    EXPECT_FALSE(model->readouts().activeBoxText());

    auto wide = makeDocument(1440, 900, 2);
    EditorModel sized(wide);
    // Set outright, because the first model has just been switched to pixels.
    sized.setUnitPx(false);
    // 1440 / 2 = 720 and 900 / 2 = 450.
    EXPECT_EQ(sized.imageSizeText(), QStringLiteral("720 \u00D7 450 pt"));
    sized.setUnitPx(true);
    EXPECT_EQ(sized.imageSizeText(), QStringLiteral("1440 \u00D7 900 px"));
    EXPECT_EQ(sized.colorAt(3.9, 0.2), QColor(40, 120, 200));
    EXPECT_FALSE(sized.colorAt(1440, 0)); // no pixel copy yet: outside the image is nothing
    // Asking for the buffer is what makes the copy; from here on colorAt reads from it and its
    // handling of outside points changes.
    const auto buffer = sized.pixelBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(sized.pixelBuffer(), buffer); // made once per base image
    // 5000 becomes the last column, 1439, and -3 becomes row 0.
    EXPECT_EQ(sized.colorAt(5000, -3), QColor(40, 120, 200)); // the copy clamps into the image
    // Rotating replaces the base image. Until pixelBuffer() is asked for again, colorAt is back to
    // answering nothing for points outside.
    wide->rotate90(true);
    EXPECT_FALSE(sized.colorAt(5000, 0)); // the copy belongs to the old base
    EXPECT_NE(sized.pixelBuffer(), buffer);
}

TEST_F(EditorModelTest, ZoomAnnouncesOncePerTurn)
{
    int announcements = 0;
    QObject::connect(model.get(), &EditorModel::changed, [&] { ++announcements; });
    // Three changes with no event handling between them share one queued announcement, delivered
    // by the drain.
    model->setZoom(2);
    model->setZoom(3);
    model->setZoom(4);
    TestSupport::drainMainQueue();
    EXPECT_EQ(announcements, 1);
    // The zoom is already 4, so nothing is queued.
    model->setZoom(4);
    TestSupport::drainMainQueue();
    EXPECT_EQ(announcements, 1);
}

TEST_F(EditorModelTest, RecognitionIsCachedAndJoined)
{
    int started = 0;
    std::function<void(QList<RecognizedLine>)> answer;
    Kiv::shared().recognizeText = [&](const QImage&, std::function<void(QList<RecognizedLine>)> done) {
        ++started;
        answer = std::move(done);
    };
    QList<QList<RecognizedLine>> received;
    // The return value is empty while no result exists yet; the lines come later through the
    // callback.
    EXPECT_FALSE(model->recognizeText([&](const auto& lines) { received.append(lines); }));
    EXPECT_FALSE(model->recognizeText([&](const auto& lines) { received.append(lines); }));
    EXPECT_EQ(started, 1); // the second request joins the first
    RecognizedLine line;
    line.text = QStringLiteral("hello");
    // One answer serves both waiting callers, once the main queue has been drained.
    answer({ line });
    TestSupport::drainMainQueue();
    EXPECT_EQ(received.size(), 2);
    bool calledAtOnce = false;
    // With a result in the cache the callback runs inside the call itself, and the lines are
    // returned as well.
    const auto cached = model->recognizeText([&](const auto&) { calledAtOnce = true; });
    EXPECT_TRUE(calledAtOnce);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->first().text, QStringLiteral("hello"));
    document->rotate90(true); // a new base: a new recognition
    EXPECT_FALSE(model->recognizeText());
    EXPECT_EQ(started, 2);
    // The hook is shared by the whole process and refers to this test's locals, so it has to be
    // emptied before they go out of scope.
    Kiv::shared().recognizeText = {};
}

TEST_F(EditorModelTest, SuggestedName)
{
    // A document with a path is named after its file, without the extension.
    document->setDocumentURL(QStringLiteral("/tmp/Report.vantle"));
    EXPECT_EQ(model->suggestedName(), QStringLiteral("Report"));
    auto fresh = makeDocument(10, 10);
    EditorModel plain(fresh);
    // Read before asking and compared after: suggesting a name uses the next number but must not
    // take it, or every look at the name would leave a gap.
    const qint64 counter = AppSettings::shared().fileCounter();
    EXPECT_EQ(plain.suggestedName(),
        FileNamer::name(AppSettings::shared().nameTemplate(), fresh->shot()->date, {}, counter));
    EXPECT_EQ(AppSettings::shared().fileCounter(), counter);
    // A preferred name on the shot wins over the template.
    fresh->shot()->preferredName = QStringLiteral("Chosen");
    EXPECT_EQ(plain.suggestedName(), QStringLiteral("Chosen"));
}
