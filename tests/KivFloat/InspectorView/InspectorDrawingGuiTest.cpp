// Where the inspector's labels go: a measurement pinned by a click is labelled once, and the labels
// that follow the pointer keep clear of the colour card and of each other.
#include "KivFloat/InspectorView/InspectorDrawing.h"

#include "KivFloat/InspectorView/InspectorState.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A 1920 × 1080 screen shown at its size: white, with a black 300 × 200 block at (600, 400).
QImage screen()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(QRect(600, 400, 300, 200), Qt::black);
    return image;
}

void paintOnce(InspectorState& state, const InspectorDrawing::Context& context)
{
    QImage canvas(state.viewSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    InspectorDrawing::paint(painter, state, context);
}

bool clearOfEachOther(const QList<QRectF>& rects)
{
    for (qsizetype i = 0; i < rects.size(); ++i)
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            if (rects[i].intersects(rects[j]))
                return false;
    return true;
}

TEST(InspectorDrawingGuiTest, AClickedSpanIsLabelledOnce)
{
    InspectorState state(screen(), QSizeF(1920, 1080));
    state.updatePointer({ 300, 300 }, false);
    ASSERT_FALSE(state.live.isEmpty());
    state.marks = { state.live.first() };
    paintOnce(state, {});
    // One label for the pinned span and one for the other live span, none twice in one place.
    EXPECT_EQ(state.labelHits.size(), state.live.size());
    EXPECT_TRUE(clearOfEachOther(state.labelHits));
}

TEST(InspectorDrawingGuiTest, LabelsFollowingThePointerKeepClearOfTheCardAndEachOther)
{
    struct Row {
        const char* name;
        QPointF pointer;
        bool selection;
        bool shift; // the outer box instead of the spans
    };
    // Each pointer puts the card where the label would stand by default.
    const Row rows[] = {
        { "selection, pointer at its lower left corner", { 605, 595 }, true, false },
        { "outer box, pointer near its lower left corner", { 610, 590 }, false, true },
        { "spans, pointer halfway down a white column", { 300, 520 }, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InspectorState state(screen(), QSizeF(1920, 1080));
        state.updatePointer(row.pointer, row.shift);
        if (row.selection)
            state.selection = QRectF(600, 400, 300, 200);
        // The card stands where it goes beside the pointer: 24 points right of and below it.
        const QRectF card(row.pointer + QPointF(24, 24), QSizeF(240, 160));
        InspectorDrawing::Context context { QStringLiteral("Region too large"), 0, card };
        paintOnce(state, context);
        ASSERT_FALSE(state.labelHits.isEmpty());
        for (const QRectF& label : std::as_const(state.labelHits))
            EXPECT_FALSE(label.intersects(card)) << label.x() << "," << label.y();
        EXPECT_TRUE(clearOfEachOther(state.labelHits + QList<QRectF> { state.exitHit }));
        // Repainting only the live region redraws every live label where painting put it.
        const QRegion live = InspectorDrawing::liveRegion(state, context);
        if (!row.selection) {
            for (const QRectF& label : std::as_const(state.labelHits))
                EXPECT_TRUE(live.contains(label.toAlignedRect()));
        }
    }
}

} // namespace
