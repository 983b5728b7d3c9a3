// Which annotations the canvas may draw from its cached scene: the settled prefix before the
// first live one, and only when the rest is plain drawing.
#include "KivEditor/CanvasView/CanvasRenderCaches.h"

#include <gtest/gtest.h>

namespace {

// Checks how `plan` divides a list between the cached scene and live drawing. The helper gives the
// annotations one shared rectangle, so rows differ in kind, order, draft and live ids, not in
// position. Each row goes through `plan`, and its prefix length, plain-tail flag and
// baked-spotlight flag are compared.
Annotation planned(AnnotationKind kind)
{
    Annotation a(kind);
    a.rect = QRectF(10, 10, 40, 40);
    return a;
}

} // namespace

TEST(CanvasRenderCaches, PlanSplitsAtTheFirstLiveAnnotation)
{
    const Annotation blur = planned(AnnotationKind::pixelate);
    const Annotation box = planned(AnnotationKind::rect);
    const Annotation arrow = planned(AnnotationKind::arrow);
    const Annotation spot = planned(AnnotationKind::spotlight);
    const Annotation text = planned(AnnotationKind::text);
    struct Row {
        const char* name;
        QList<Annotation> annotations;
        std::optional<Annotation> draft;
        QSet<QUuid> live;
        int prefix;
        bool plain;
        bool baked;
    };
    // The prefix ends at the first live index: with the box live in blur, box, arrow it is 1, and
    // the settled arrow joins the tail to keep the drawing order. A draft shortens no prefix but
    // counts towards the tail's plainness. A spotlight is baked when it lies in the prefix under a
    // plain draft; in the tail it makes the tail unplain.
    const Row rows[] = {
        { "nothing live: everything settled", { blur, box, arrow }, std::nullopt, {}, 3, true, false },
        { "a live box above an effect", { blur, box, arrow }, std::nullopt, { box.id }, 1, true, false },
        { "a live effect makes the tail unplain", { blur, box, arrow }, std::nullopt, { blur.id }, 0, false,
            false },
        { "a settled arrow above a live box is tail", { box, arrow, text }, std::nullopt, { box.id }, 0, true,
            false },
        { "an effect draft", { box, arrow }, planned(AnnotationKind::erase), {}, 2, false, false },
        { "a plain draft with a spotlight bakes it", { spot, box }, planned(AnnotationKind::arrow), {}, 2,
            true, true },
        { "a spotlight in the tail", { box, spot }, std::nullopt, { box.id }, 0, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = CanvasRenderCaches::plan(row.annotations, row.draft, row.live);
        EXPECT_EQ(plan.prefixCount, row.prefix);
        EXPECT_EQ(plan.plainTail, row.plain);
        EXPECT_EQ(plan.bakedSpotlights, row.baked);
    }
}
