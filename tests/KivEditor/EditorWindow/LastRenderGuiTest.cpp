// The render an editor keeps is brought up to date after an edit by painting only the places the
// edit touched: after every kind of edit it must hold exactly the pixels of a render made from
// scratch, and a render handed out before (on the clipboard) must keep its own.
#include "KivEditor/EditorWindow/LastRender.h"

#include "KivEditor/AnnotationRenderer.h"
#include "Platform/LargeImage.h"

#include "tests/KivEditor/support/PoolThreads.h"
#include "tests/KivEditor/support/RenderFixtures.h"
#include "tests/KivEditor/support/RenderScenes.h"

#include <gtest/gtest.h>

#include <QColorSpace>

#include <functional>

namespace LastRenderGuiTestLocal {

RenderSnapshot snapshotOf(
    const QImage& base, const QList<Annotation>& annotations, const RenderOptions& options)
{
    RenderSnapshot snapshot;
    snapshot.base = base;
    snapshot.annotations = annotations;
    snapshot.images = options.images;
    snapshot.scale = options.pointScale;
    snapshot.unitPx = options.unitPx;
    return snapshot;
}

// One edit of the annotation at an index, as the editor's gestures and menus make them.
struct Edit {
    const char* name;
    std::function<void(QList<Annotation>&, int)> apply;
};

const Edit edits[] = {
    { "moved a little", [](QList<Annotation>& list, int i) { list[i].move(7, 3); } },
    { "moved far, leaving its old place", [](QList<Annotation>& list, int i) { list[i].move(-41, 23); } },
    { "restyled",
        [](QList<Annotation>& list, int i) {
            list[i].color = RGBA(QColor(20, 160, 60));
            list[i].shadow = !list[i].shadow;
        } },
    { "brought to the front", [](QList<Annotation>& list, int i) { list.append(list.takeAt(i)); } },
    { "sent to the back", [](QList<Annotation>& list, int i) { list.prepend(list.takeAt(i)); } },
    { "duplicated beside itself",
        [](QList<Annotation>& list, int i) {
            Annotation copy = list[i];
            copy.id = QUuid::createUuid();
            copy.move(12, 12);
            list.insert(i + 1, copy);
        } },
    { "deleted", [](QList<Annotation>& list, int i) { list.removeAt(i); } },
};

// Applies every edit to every annotation of a document in turn, each on top of the last, and
// checks the kept render after each against a fresh one.
void expectEveryEditRendersFresh(
    const QImage& base, QList<Annotation> annotations, const RenderOptions& options)
{
    LastRender last;
    QImage handedOut = last.fullRender(snapshotOf(base, annotations, options));
    ASSERT_FALSE(handedOut.isNull());
    for (const Edit& edit : edits) {
        // A count fixed before the edits, which may add or remove annotations.
        const int count = int(annotations.size());
        for (int i = 0; i < count && i < annotations.size(); ++i) {
            SCOPED_TRACE(std::string(edit.name) + ": annotation " + std::to_string(i) + " ("
                + rawValue(annotations[i].kind).toStdString() + ")");
            const QImage before = handedOut.copy();
            edit.apply(annotations, i);
            const RenderSnapshot snapshot = snapshotOf(base, annotations, options);
            const QImage kept = last.fullRender(snapshot);
            ASSERT_EQ(RenderFixtures::firstDifference(kept, snapshot.renderFull()), "");
            EXPECT_EQ(RenderFixtures::firstDifference(handedOut, before), "")
                << "a render handed out earlier changed";
            handedOut = kept;
            if (annotations.isEmpty())
                return;
        }
    }
}

} // namespace LastRenderGuiTestLocal

TEST(LastRender, EveryEditOfEveryKindGivesTheFreshRender)
{
    using namespace LastRenderGuiTestLocal;
    // The scenes' own screen is small: a wider one leaves room around them, so that most edits
    // repaint a few places rather than fall back to a whole render.
    const QImage base = RenderFixtures::screen(480, 280);
    QList<Annotation> everything;
    RenderOptions together;
    for (const RenderScenes::Scene& scene : RenderScenes::all()) {
        SCOPED_TRACE(scene.name);
        expectEveryEditRendersFresh(base, scene.annotations, scene.options);
        everything += scene.annotations;
        together.images.insert(scene.options.images);
    }
    // Every kind over one another: shapes drawn again over a pixelate, a pasted image, a
    // spotlight's shade and a lens that shows what lies under it.
    SCOPED_TRACE("every kind together");
    expectEveryEditRendersFresh(base, everything, together);
}

TEST(LastRender, LongStrokesMovedOnABigShotGiveTheFreshRender)
{
    using namespace LastRenderGuiTestLocal;
    // Places tall enough to be painted in several pieces side by side, crossing other strokes,
    // shadows and text, on a shot whose scale doubles the shadows.
    const QImage base = RenderFixtures::screen(1600, 1000);
    QList<Annotation> annotations;
    for (int i = 0; i < 12; ++i) {
        Annotation arrow = RenderFixtures::annotation(AnnotationKind::arrow, {},
            { QPointF(60 + 110 * i, 40 + 17 * i), QPointF(700 + 60 * i, 900 - 31 * i) });
        arrow.width = 4 + i % 3 * 3;
        arrow.curved = i % 4 == 0;
        if (arrow.curved)
            arrow.points.append(QPointF(400 + 50 * i, 300));
        annotations.append(arrow);
        Annotation text = RenderFixtures::annotation(AnnotationKind::text,
            QRectF(100 + 120 * i, 120 + 60 * i, 0, 0), { QPointF(90 + 120 * i, 100 + 60 * i) });
        text.text = QStringLiteral("Bản nháp %1").arg(i);
        text.fill = i % 2;
        text.rect.setSize(AnnotationRenderer::textSize(text));
        annotations.append(text);
    }
    RenderOptions options;
    options.pointScale = 2;
    LastRender last;
    ASSERT_FALSE(last.fullRender(snapshotOf(base, annotations, options)).isNull());
    for (int i = 0; i < annotations.size(); i += 2) {
        SCOPED_TRACE("arrow " + std::to_string(i / 2));
        annotations[i].move(i % 4 ? 9 : -6, 5);
        const RenderSnapshot snapshot = snapshotOf(base, annotations, options);
        ASSERT_EQ(RenderFixtures::firstDifference(last.fullRender(snapshot), snapshot.renderFull()), "");
    }
}

TEST(LastRender, ThinStrokesAndALensMovedGiveTheFreshRenderOnAnyNumberOfThreads)
{
    using namespace LastRenderGuiTestLocal;
    // Strokes a mask pixel wide in their shadows at scale 2, and a lens over a pasted image whose
    // connector crosses many bands: the kept render is made and painted again on other numbers
    // of threads than the fresh one it is checked against.
    const QImage base = RenderFixtures::screen(1600, 1000);
    QList<Annotation> annotations;
    for (int i = 0; i < 8; ++i) {
        Annotation arrow = RenderFixtures::annotation(AnnotationKind::arrow, {},
            { QPointF(60.3 + 150 * i, 40.7 + 17 * i), QPointF(700.2 + 60 * i, 900.6 - 31 * i) });
        arrow.width = 1.5 + 0.5 * (i % 4);
        arrow.curved = true;
        arrow.points.append(QPointF(400.37 + 50 * i, 300.9 + 13.3 * i));
        arrow.outline = i % 2 == 0;
        annotations.append(arrow);
    }
    QImage picture(203, 151, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y,
                qRgba((x * 7 + y * 3) % 256, (x * x + y * 5) % 256, (y * 11) % 256, 200 + (x + y) % 56));
    }
    const QUuid id = QUuid::fromString(QStringLiteral("{12345678-0000-0000-0000-000000000003}"));
    Annotation pasted = RenderFixtures::annotation(AnnotationKind::image, QRectF(301.3, 203.7, 407.9, 301.1));
    pasted.imageID = id;
    annotations.prepend(pasted);
    Annotation lens = RenderFixtures::annotation(
        AnnotationKind::magnifier, QRectF(500.2, 300.7, 90, 90), { QPointF(1100.4, 633.1) });
    lens.param = 3;
    annotations.append(lens);
    RenderOptions options;
    options.pointScale = 2;
    options.images.insert(id, picture);

    LastRender last;
    {
        PoolThreads threads(2);
        ASSERT_FALSE(last.fullRender(snapshotOf(base, annotations, options)).isNull());
    }
    for (int i = 1; i < annotations.size(); ++i) {
        SCOPED_TRACE(rawValue(annotations[i].kind).toStdString() + " " + std::to_string(i));
        annotations[i].move(i % 2 ? 9 : -6, 5);
        const RenderSnapshot snapshot = snapshotOf(base, annotations, options);
        QImage kept;
        {
            PoolThreads threads(8);
            kept = last.fullRender(snapshot);
        }
        PoolThreads threads(1);
        ASSERT_EQ(RenderFixtures::firstDifference(kept, snapshot.renderFull()), "");
    }
}

// The editor keeps a render of every document it shows, made as soon as it sits idle: for a
// document with nothing drawn on it that render is the base itself, sharing its pixels, or a
// 16000² picture opened from a package was held twice (2 GB). Pixels a render would change (no
// colour space, straight alpha, a stray unused byte) are still copied; the first annotation
// makes a render of its own, and the base is left as it was.
TEST(LastRender, ADocumentWithNothingDrawnKeepsItsBaseNotACopy)
{
    using namespace LastRenderGuiTestLocal;
    const auto made = [](QImage::Format format, bool colourSpace, QRgb pixel) {
        QImage image(64, 40, format);
        image.fill(pixel);
        if (colourSpace)
            image.setColorSpace(QColorSpace(QColorSpace::SRgb));
        return image;
    };
    struct Row {
        const char* name;
        QImage base;
        bool shared;
    };
    QImage strayByte = made(QImage::Format_RGB32, true, qRgb(30, 90, 160));
    reinterpret_cast<QRgb*>(strayByte.scanLine(7))[5] = 0x001e5aa0;
    const Row rows[] = {
        { "opaque, as a package's base decodes", made(QImage::Format_RGB32, true, qRgb(30, 90, 160)), true },
        { "premultiplied", made(QImage::Format_ARGB32_Premultiplied, true, qRgba(10, 20, 30, 128)), true },
        { "no colour space: the render gets one", made(QImage::Format_RGB32, false, qRgb(30, 90, 160)),
            false },
        { "straight alpha", made(QImage::Format_ARGB32, true, qRgba(10, 20, 30, 128)), false },
        { "a stray unused byte", strayByte, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QImage original = row.base.copy();
        LastRender last;
        const QImage kept = last.fullRender(snapshotOf(row.base, {}, RenderOptions()));
        EXPECT_EQ(kept.constBits() == row.base.constBits(), row.shared);
        // The base's pixels as a render reads them, in a colour space.
        EXPECT_EQ(RenderFixtures::firstDifference(
                      LargeImage::premultipliedCopy(kept), LargeImage::premultipliedCopy(row.base)),
            "");
        EXPECT_EQ(kept.colorSpace(), QColorSpace(QColorSpace::SRgb));
        if (!row.shared) {
            EXPECT_EQ(kept.format(), QImage::Format_ARGB32_Premultiplied);
        }

        const QList<Annotation> drawn { RenderFixtures::annotation(
            AnnotationKind::rect, QRectF(4, 4, 30, 20)) };
        const RenderSnapshot edited = snapshotOf(row.base, drawn, RenderOptions());
        const QImage render = last.fullRender(edited);
        EXPECT_NE(render.constBits(), row.base.constBits());
        EXPECT_EQ(RenderFixtures::firstDifference(render, edited.renderFull()), "");
        EXPECT_EQ(row.base, original) << "the base was drawn on";
    }
}
