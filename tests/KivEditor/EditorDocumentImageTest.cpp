/*
 * Checks the document operations that change the base image together with what lies on it: crop,
 * rotation, resizing, canvas growth, pasting, redaction and merging. Tests build a document in
 * memory, run operations on it and compare pixels, annotation rectangles and the length of the
 * undo stack. An operation that has nothing to do must add no undo step, and one that does several
 * things at once must add a single one. The hooks redecorate and flattener are static members
 * shared by all documents, so a test that sets one must put it back at its end.
 */
#include "KivEditor/EditorDocument.h"

#include "tests/KivEditor/support/EditorFixtures.h"

#include <gtest/gtest.h>

using namespace EditorFixtures;

namespace {

// Builds an annotation with a given kind and rectangle and leaves the other fields at their
// defaults, including the stroke width, which widens its bounds beyond the rectangle.
Annotation box(AnnotationKind kind, QRectF rect)
{
    Annotation a(kind);
    a.rect = rect;
    return a;
}

// A base whose pixel (x, y) encodes its own position, so moved pixels can be traced.
QImage positionImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        // Red and green hold the position modulo 256, blue holds the two quotients. Pixel (300,
        // 270) becomes red 44, green 14, blue 1 * 16 + 1 = 17. Positions stay distinct up to 4096
        // px each way.
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    }
    return image;
}

} // namespace

TEST(EditorDocumentImage, CropCutsWholePixelsAndSharesThem)
{
    auto doc = makeDocument(100, 80);
    doc->shot()->image = positionImage(100, 80);
    // This copy keeps a reference to the old pixels, so their address stays valid for the
    // comparison after the crop.
    const QImage parent = doc->base();
    doc->add(box(AnnotationKind::rect, QRectF(12, 12, 5, 5)));
    doc->add(box(AnnotationKind::rect, QRectF(80, 60, 5, 5))); // bounds miss the crop
    doc->add(box(AnnotationKind::rect, QRectF(31, 31, 50, 40))); // bounds reach into the crop: kept
    // The rectangle grows outwards to whole pixels: 10.4 to 30.6 becomes 10 to 31, and 10.6 to
    // 30.8 becomes the same, so the result is 21 by 21 and starts at parent pixel (10, 10).
    doc->crop(QRectF(10.4, 10.6, 20.2, 20.2));
    ASSERT_EQ(doc->base().size(), QSize(21, 21));
    EXPECT_EQ(doc->base().pixel(0, 0), parent.pixel(10, 10));
    EXPECT_EQ(doc->base().pixel(20, 20), parent.pixel(30, 30));
    // The crop shares the parent's pixels instead of copying them.
    EXPECT_GE(doc->base().constBits(), parent.constBits());
    // A shared crop points somewhere inside the parent's buffer, so its first byte must lie
    // between the parent's first byte and its end.
    EXPECT_LT(doc->base().constBits(), parent.constBits() + parent.sizeInBytes());
    ASSERT_EQ(doc->annotations().size(), 2);
    expectRect(doc->annotations()[0].rect, QRectF(2, 2, 5, 5));
    EXPECT_EQ(doc->images().size(), 0);

    const qsizetype steps = doc->undoStack().size();
    const int baseVersion = doc->baseVersion();
    doc->crop(QRectF(500, 500, 10, 10)); // wholly outside
    doc->crop(QRectF(5, 5, 0.2, 10)); // one pixel wide after expansion: still 1 wide, allowed
    EXPECT_EQ(doc->base().width(), 1);
    doc->undo();
    doc->crop(QRectF(-50, -50, 60, 60)); // partly outside: the inside part
    EXPECT_EQ(doc->base().size(), QSize(10, 10));
    // One step more than before: the outside crop added none, the narrow crop's step was undone,
    // and the last crop added its own.
    EXPECT_EQ(doc->undoStack().size(), steps + 1);
    EXPECT_GT(doc->baseVersion(), baseVersion);
}

TEST(EditorDocumentImage, RotateTurnsPixelsAnnotationsAndPastedImages)
{
    auto doc = makeDocument(300, 200);
    doc->shot()->image = positionImage(300, 200);
    const QRgb corner = doc->base().pixel(0, 0);
    doc->add(box(AnnotationKind::rect, QRectF(10, 20, 50, 30)));
    doc->add(box(AnnotationKind::text, QRectF(10, 20, 50, 30)));
    doc->pasteImage(solidImage(40, 10));
    const auto start = doc->annotations();
    doc->rotate90(true);
    ASSERT_EQ(doc->base().size(), QSize(200, 300));
    EXPECT_EQ(doc->base().pixel(199, 0), corner); // top-left goes to the top-right corner
    // A clockwise turn takes (x, y) to (200 - y, x), 200 being the old height. The box from y 20
    // to 50 therefore starts at x 200 - 50 = 150, and its sides swap to 30 by 50.
    expectRect(doc->annotations()[0].rect, QRectF(150, 10, 30, 50));
    // Text stays upright and keeps its size; just its centre turns. The centre (35, 35) goes to
    // (165, 35), which puts the 50 by 30 box at (140, 20).
    expectRect(doc->annotations()[1].rect, QRectF(140, 20, 50, 30));
    // The pasted picture's own pixels are turned too, so 40 by 10 becomes 10 by 40.
    EXPECT_EQ(doc->images().begin().value().size(), QSize(10, 40));
    // With the turn above these make four, which must bring back the size, the pixels and the
    // rectangles as they were at the start.
    doc->rotate90(true);
    doc->rotate90(true);
    doc->rotate90(true);
    EXPECT_EQ(doc->base().size(), QSize(300, 200));
    EXPECT_EQ(doc->base().pixel(0, 0), corner);
    for (qsizetype i = 0; i < start.size(); ++i)
        expectRect(doc->annotations()[i].rect, start[i].rect);
    doc->rotate90(false);
    EXPECT_EQ(doc->base().pixel(0, 299), corner); // counter-clockwise: to the bottom-left
}

TEST(EditorDocumentImage, ResizeScalesAnnotations)
{
    auto doc = makeDocument(1000, 500);
    Annotation line(AnnotationKind::line);
    line.points = { { 100, 100 }, { 300, 400 } };
    line.width = 8;
    line.fontSize = 20;
    doc->add(line);
    const qsizetype steps = doc->undoStack().size();
    // None of these three may leave an undo step: the size is unchanged, a width of 0.4 rounds to
    // zero, and a width of -10 is negative.
    doc->resizeImage(1000, 500);
    doc->resizeImage(0.4, 500);
    doc->resizeImage(-10, 10);
    EXPECT_EQ(doc->undoStack().size(), steps);
    doc->resizeImage(499.5, 500); // halves round away from zero
    ASSERT_EQ(doc->base().size(), QSize(500, 500));
    const Annotation& scaled = doc->annotations().first();
    // The scale is taken from the rounded size, 500 / 1000 = 0.5 across and 1 down, so the x
    // values halve exactly and the y values stay.
    EXPECT_EQ(scaled.points, (QList<QPointF> { { 50, 100 }, { 150, 400 } }));
    // Width and font size have no direction, so they use the mean of both scales: (0.5 + 1) / 2 =
    // 0.75 turns 8 into 6 and 20 into 15.
    EXPECT_DOUBLE_EQ(scaled.width, 6);
    EXPECT_DOUBLE_EQ(scaled.fontSize, 15);
}

TEST(EditorDocumentImage, ExpandAndAppendGrowTheCanvas)
{
    auto doc = makeDocument(200, 100);
    doc->add(box(AnnotationKind::rect, QRectF(0, 0, 10, 10)));
    const qsizetype steps = doc->undoStack().size();
    doc->expandCanvas(0, -5, 0, 0);
    EXPECT_EQ(doc->undoStack().size(), steps);
    // The margins are given as top, left, bottom, right: 200 + 20 + 5 = 225 wide and 100 + 10 + 0
    // = 110 high. Annotations move by left and top, here (20, 10).
    doc->expandCanvas(10, 20, 0, 5);
    EXPECT_EQ(doc->base().size(), QSize(225, 110));
    expectRect(doc->annotations().first().rect, QRectF(20, 10, 10, 10));
    EXPECT_EQ(doc->base().pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(doc->base().pixel(20, 10), solidImage(1, 1).pixel(0, 0));

    struct Row {
        const char* name;
        bool hasAlpha;
        QRgb fill;
    };
    for (const Row& row : { Row { "opaque shot: white", false, qRgb(255, 255, 255) },
             Row { "shot with alpha: transparent", true, 0 } }) {
        SCOPED_TRACE(row.name);
        auto appended = EditorDocument::create(makeShot(200, 100, 1, row.hasAlpha));
        // With true the capture goes below: 100 + 50 = 150 high. It is 100 wide under a 200 wide
        // base, so (150, 120) lies in the strip that neither covers and shows the fill.
        appended->appendCapture(solidImage(100, 50, Qt::red), true);
        ASSERT_EQ(appended->base().size(), QSize(200, 150));
        EXPECT_EQ(appended->base().pixel(150, 120), row.fill);
        EXPECT_EQ(appended->base().pixel(50, 120), QColor(Qt::red).rgb());
        // With false it goes to the right: 200 + 30 = 230 wide, and the height is that of the
        // taller picture, 400.
        appended->appendCapture(solidImage(30, 400), false);
        EXPECT_EQ(appended->base().size(), QSize(230, 400));
    }
}

TEST(EditorDocumentImage, GrowingPastTheCapKeepsTheWholeBase)
{
    // A 2× shot 11,000 px wide: the canvas stops at 12,000 and the base is never cut.
    auto doc = EditorDocument::create(makeShot(11000, 40, 2));
    // The marker sits in the last column, which a cut on the right would lose first.
    doc->shot()->image.setPixel(10999, 0, qRgb(1, 2, 3));
    // Margins of 500 and 1500 would make 13,000. Only 1,000 px are left below the cap, so they are
    // shared out 1 to 3.
    doc->expandCanvas(0, 500, 0, 1500);
    ASSERT_EQ(doc->base().width(), 12000);
    const QImage& grown = doc->base();
    int found = -1;
    for (int x = 0; x < grown.width(); ++x) {
        if (grown.pixel(x, 0) == qRgb(1, 2, 3))
            found = x;
    }
    EXPECT_GE(found, 10999);
    EXPECT_EQ(found, 10999 + 250); // the margins shrank together: 250 left, 750 right

    Annotation far(AnnotationKind::rect);
    far.width = 0;
    far.rect = QRectF(-3000, 10, 10, 10);
    const QPointF shift = doc->addGrowingCanvas(far, true);
    EXPECT_EQ(doc->base().width(), 12000); // already at the cap: no growth, no shift
    EXPECT_EQ(shift, QPointF(0, 0));
}

TEST(EditorDocumentImage, GrowingAdd)
{
    auto doc = makeDocument(100, 100, 2);
    Annotation barely(AnnotationKind::rect);
    barely.width = 0;
    // Bounds reach 2 px past the rectangle even at width 0, so they start at 1.5 - 2 = -0.5. That
    // small overhang must not grow the canvas.
    barely.rect = QRectF(1.5, 10, 10, 10); // bounds start 0.5 px left of the image
    EXPECT_EQ(doc->addGrowingCanvas(barely, true), QPointF(0, 0));
    EXPECT_EQ(doc->base().size(), QSize(100, 100));

    Annotation out(AnnotationKind::rect);
    out.width = 0;
    out.rect = QRectF(-8, 50, 10, 10); // bounds overhang by 10: margin 10 + 8 × 2
    const qsizetype steps = doc->undoStack().size();
    const QPointF shift = doc->addGrowingCanvas(out, true);
    // The margin of 26 is added on the left, so what was already there moves right by as much: the
    // first box goes from 1.5 to 27.5. Growing and adding together make one undo step.
    EXPECT_EQ(shift, QPointF(26, 0));
    EXPECT_EQ(doc->base().size(), QSize(126, 100));
    EXPECT_EQ(doc->annotations().last(), out);
    expectRect(doc->annotations().first().rect, QRectF(27.5, 10, 10, 10));
    EXPECT_EQ(doc->undoStack().size(), steps + 1);

    Annotation c(AnnotationKind::counter);
    c.number = 7;
    c.rect = QRectF(0, 0, 10, 10);
    doc->addGrowingCanvas(c, false);
    EXPECT_EQ(doc->annotations().last(), c);
}

TEST(EditorDocumentImage, PasteAndRedactions)
{
    auto doc = makeDocument(200, 100);
    const QUuid small = doc->pasteImage(solidImage(40, 20));
    const Annotation& a = doc->annotations().last();
    EXPECT_EQ(a.id, small);
    // A picture smaller than the base lands in the middle at its own size: (200 - 40) / 2 = 80 and
    // (100 - 20) / 2 = 40.
    expectRect(a.rect, QRectF(80, 40, 40, 20));
    EXPECT_EQ(a.opacity, 0.5);
    EXPECT_FALSE(a.shadow);
    doc->pasteImage(solidImage(400, 100));
    // A picture too wide is scaled down to fit with its proportions kept: 400 by 100 becomes 200
    // by 50, centred at y 25.
    expectRect(doc->annotations().last().rect, QRectF(0, 25, 200, 50));

    struct Row {
        double scale;
        RedactStyle style;
        AnnotationKind kind;
        double block;
    };
    for (const Row& row : { Row { 2, RedactStyle::pixelate, AnnotationKind::pixelate, 24 },
             Row { 0.5, RedactStyle::solid, AnnotationKind::solid, 8 } }) {
        SCOPED_TRACE(row.scale);
        auto redacted = makeDocument(200, 100, row.scale);
        redacted->addRedactions(
            { QRectF(10.5, 10, 5, 5), QRectF(50, 50, 1, 1), QRectF(0, 0, 3, 3) }, row.style);
        ASSERT_EQ(redacted->annotations().size(), 3);
        EXPECT_EQ(redacted->undoStack().size(), 1);
        const Annotation& first = redacted->annotations().first();
        EXPECT_EQ(first.kind, row.kind);
        EXPECT_EQ(first.param, row.block);
        EXPECT_EQ(first.color, RGBA(0, 0, 0, 1));
        EXPECT_FALSE(first.shadow);
        // The area grows by 2 px on each side and then out to whole pixels: 10.5 - 2 = 8.5 gives
        // 8, and 15.5 + 2 = 17.5 gives 18, so it is 10 wide. Both scales give the same rectangle.
        expectRect(first.rect, QRectF(8, 8, 10, 9));
    }
}

TEST(EditorDocumentImage, DecoratedCropWithAndWithoutTheHook)
{
    const QImage original = solidImage(100, 100, Qt::blue);
    // Frames a picture with 20 px on each side; the returned point is where the original's corner
    // lies in the framed picture.
    const auto decorate = [](const QImage& image) {
        QImage decorated = solidImage(image.width() + 40, image.height() + 40, Qt::gray);
        return std::pair { decorated, QPointF(20, 20) };
    };
    for (bool hooked : { true, false }) {
        SCOPED_TRACE(hooked ? "hook set" : "no hook");
        EditorDocument::redecorate = hooked
            ? EditorDocument::Redecorate([&](const QImage& image, bool, const QByteArray& info, double) {
                  EXPECT_EQ(info, QByteArray("{\"pad\":20}"));
                  return std::optional(decorate(image));
              })
            : EditorDocument::Redecorate();
        auto doc = EditorDocument::create(makeShot(100, 100));
        doc->shot()->image = original;
        const auto [decorated, offset] = decorate(original);
        Annotation a(AnnotationKind::rect);
        a.rect = QRectF(30, 30, 10, 10); // 10, 10 in the original
        doc->add(a);
        doc->setDecoration(decorated, QStringLiteral("beautify"),
            EditorDocument::Decoration { original, decorated, offset, "{\"pad\":20}" }, 0, 0);
        ASSERT_TRUE(doc->decoration());
        doc->crop(QRectF(25, 25, 50, 50)); // 5, 5, 50, 50 of the original
        if (hooked) {
            ASSERT_TRUE(doc->decoration());
            // The hook frames the cropped 50 by 50 original again: 50 + 40 = 90. The annotation
            // moves from 30 to 30 - 25 + 20 = 25, so it stays over the same original pixels.
            EXPECT_EQ(doc->base().size(), QSize(90, 90));
            EXPECT_EQ(doc->decoration()->original.size(), QSize(50, 50));
            expectRect(doc->annotations().first().rect, QRectF(25, 25, 10, 10));
        } else {
            EXPECT_FALSE(doc->decoration());
            // Without a hook the frame cannot be made anew, so the crop leaves the bare original
            // and the decoration is gone. The annotation lands at 30 - 25 = 5.
            EXPECT_EQ(doc->base().size(), QSize(50, 50));
            EXPECT_EQ(doc->base().pixel(0, 0), original.pixel(0, 0));
            expectRect(doc->annotations().first().rect, QRectF(5, 5, 10, 10));
        }
        doc->undo();
        EXPECT_TRUE(doc->decoration());
    }
    // The hook captures local variables by reference, so it must not outlive this test.
    EditorDocument::redecorate = {};
}

TEST(EditorDocumentImage, MergeFlattensAndUndoBringsEverythingBack)
{
    const auto saved = EditorDocument::flattener;
    // This flattener paints everything green whatever the request holds, so a green pixel proves
    // that the merge took its result as the new base.
    EditorDocument::flattener = [](const EditorDocument::FlattenRequest& request) {
        QImage flat = request.base.copy();
        flat.fill(Qt::green);
        return flat;
    };
    auto doc = makeDocument(50, 50);
    const qsizetype steps = doc->undoStack().size();
    doc->mergeIntoImage(); // nothing to merge
    EXPECT_EQ(doc->undoStack().size(), steps);
    doc->pasteImage(solidImage(10, 10));
    // Taken after the paste, so undo has to restore the annotation and its picture as well as the
    // old base.
    const auto before = doc->currentState();
    doc->mergeIntoImage();
    EXPECT_TRUE(doc->annotations().isEmpty());
    EXPECT_TRUE(doc->images().isEmpty());
    EXPECT_EQ(doc->base().pixel(0, 0), QColor(Qt::green).rgb());
    doc->undo();
    EXPECT_TRUE(EditorDocument::State::isSame(doc->currentState(), before));
    EditorDocument::flattener = saved;
}
