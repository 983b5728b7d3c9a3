// A user's session on a real X server: xdotool draws an arrow, a rectangle and a pixelate box on
// the canvas host, moves the rectangle until it snaps, types a text, and the render and package
// the host writes hold them where they were dragged.
#include "KivEditor/EditorDocument.h"

#include "tests/KivEditor/support/RenderFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the canvas host and talks to it line by line. The host answers with "at x y k", which gives
// the place of the image on the screen and its scale; later drags are computed from the latest
// answer.
class CanvasHostProcess {
public:
    QProcess process;
    QPointF origin;
    double k = 1;

    bool start(const QStringList& arguments)
    {
        process.start(QStringLiteral(CANVAS_TEST_HOST), arguments);
        if (!process.waitForStarted(5000))
            return false;
        return readWhere();
    }
    bool command(const QByteArray& line)
    {
        // Waiting for the answer keeps the order: the host has taken the command before xdotool
        // sends input that depends on it.
        process.write(line + '\n');
        return readWhere();
    }
    bool readWhere()
    {
        // Lines other than a full "at" line are skipped. A silent host is given 100 waits of 100
        // ms, about 10 seconds, before the call fails.
        for (int i = 0; i < 100; ++i) {
            while (process.canReadLine()) {
                const QList<QByteArray> words = process.readLine().trimmed().split(' ');
                if (words.value(0) == "at" && words.size() == 4) {
                    origin = QPointF(words[1].toDouble(), words[2].toDouble());
                    k = words[3].toDouble();
                    return true;
                }
            }
            process.waitForReadyRead(100);
        }
        return false;
    }
    // With the origin at (40, 60) and a scale of 2, image point (100, 100) is at (240, 260) on the
    // screen. The result is rounded to whole pixels.
    QPoint screen(QPointF image) const { return (origin + image * k).toPoint(); }
};

void runXdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    // A failed ASSERT leaves only this function; the test that called it is marked as failed but
    // runs on.
    ASSERT_TRUE(tool.waitForFinished(10000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

void hostDrag(const CanvasHostProcess& host, QPointF from, QPointF to)
{
    const QPoint a = host.screen(from);
    QStringList args { "mousemove", QString::number(a.x()), QString::number(a.y()), "sleep", "0.05",
        "mousedown", "1" };
    // The pointer travels in six steps with pauses, so the canvas sees a drag and not a jump. From
    // x 100 to 300 the first step is at about 133, and the sixth lands exactly on the end point
    // before the button is let go.
    for (int i = 1; i <= 6; ++i) {
        const QPoint p = host.screen(from + (to - from) * (i / 6.0));
        args << "sleep"
             << "0.03"
             << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    }
    args << "sleep"
         << "0.05"
         << "mouseup"
         << "1"
         << "sleep"
         << "0.1";
    runXdotool(args);
}

const Annotation* firstOfKind(const QList<Annotation>& all, AnnotationKind kind)
{
    // The result points into the caller's list, so that list must outlive it. It is null when no
    // annotation has the kind.
    for (const Annotation& a : all) {
        if (a.kind == kind)
            return &a;
    }
    return nullptr;
}

} // namespace

TEST(CanvasHostX11, DrawsMovesAndTypesWhereTheUserDragged)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("shot.png");
    const QString render = dir.filePath("render.png");
    const QString package = dir.filePath("shot.vantle");
    const QImage original = RenderFixtures::screen(800, 500);
    ASSERT_TRUE(original.save(image));

    CanvasHostProcess host;
    ASSERT_TRUE(host.start({ image, render, package }));
    // At this scale one image pixel is one screen pixel, so rounding to the screen costs less than
    // the 2 pixels allowed below.
    ASSERT_NEAR(host.k, 1, 1e-9);

    ASSERT_TRUE(host.command("tool arrow"));
    hostDrag(host, { 100, 100 }, { 300, 200 });
    ASSERT_TRUE(host.command("tool rect"));
    hostDrag(host, { 400, 100 }, { 550, 200 });
    ASSERT_TRUE(host.command("tool pixelate"));
    hostDrag(host, { 100, 300 }, { 300, 420 });
    // Dragged by the rectangle's edge until its left edge is 3 pixels from the pixelate box's right.
    ASSERT_TRUE(host.command("tool select"));
    ASSERT_TRUE(host.command("snap 1"));
    // The drag moves the rectangle by (-97, 100). Its left edge goes from 400 to 303, and snapping
    // must take it the last 3 pixels to 300; its top goes from 100 to 200.
    hostDrag(host, { 400, 150 }, { 303, 250 });
    ASSERT_TRUE(host.command("tool text"));
    const QPoint textAt = host.screen({ 600, 420 });
    // (xdotool's type takes every word after it as text: the keys go in calls of their own.)
    runXdotool({ "mousemove", QString::number(textAt.x()), QString::number(textAt.y()), "click", "1", "sleep",
        "0.3" });
    runXdotool({ "type", "--delay", "30", "Hi" });
    runXdotool({ "key", "Return", "sleep", "0.2" });
    // Written directly and not through command(), since it is the exit that is awaited. The files
    // are read only after the process has ended.
    host.process.write("quit\n");
    ASSERT_TRUE(host.process.waitForFinished(10000));

    auto read = EditorDocument::readPackage(package);
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
    // The list is kept in a local because the four pointers below point into it.
    const QList<Annotation> all = std::get<EditorDocumentPtr>(read)->annotations();
    const Annotation* arrow = firstOfKind(all, AnnotationKind::arrow);
    const Annotation* rect = firstOfKind(all, AnnotationKind::rect);
    const Annotation* pixelate = firstOfKind(all, AnnotationKind::pixelate);
    const Annotation* text = firstOfKind(all, AnnotationKind::text);
    ASSERT_TRUE(arrow && rect && pixelate && text);
    EXPECT_NEAR(arrow->points.first().x(), 100, 2);
    EXPECT_NEAR(arrow->points.last().y(), 200, 2);
    EXPECT_NEAR(pixelate->rect.left(), 100, 2);
    EXPECT_NEAR(pixelate->rect.bottom(), 420, 2);
    // Compared exactly, unlike the dragged positions: snapping must give the edge the very same
    // coordinate, wherever the pixelate box ended up.
    EXPECT_EQ(rect->rect.left(), pixelate->rect.right()); // snapped
    EXPECT_NEAR(rect->rect.top(), 200, 2);
    EXPECT_EQ(text->text, "Hi");

    const QImage written(render);
    // With equal sizes the same coordinates can be compared in both images. The area compared
    // below lies 10 pixels inside the pixelate box on each side, clear of its edges.
    ASSERT_EQ(written.size(), original.size());
    // The pixelated area no longer holds the original's pixels; the arrow's middle is drawn.
    EXPECT_GT(RenderFixtures::differingPixels(
                  written.copy(110, 310, 180, 100), original.copy(110, 310, 180, 100), 8),
        1000);
    // The arrow runs from (100, 100) to (300, 200), so (200, 150) is its midpoint.
    EXPECT_NE(written.pixel(200, 150), original.pixel(200, 150));
}
