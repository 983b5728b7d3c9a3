// Operations that replace the base image; annotations, pasted images and decoration follow it.
#include "KivEditor/EditorDocument.h"

#include "KivKit/Settings/AppSettings.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace EditorDocumentImageLocal {

// Halves round away from zero, so 2.5 gives 3. The value must fit an int.
int roundToInt(double value)
{
    return static_cast<int>(std::round(value));
}

// A rectangle of the image that shares its pixels: the parent's buffer is kept alive by the
// sub-image, and any write to the sub-image copies first.
QImage subImage(const QImage& image, const QRect& r)
{
    // Formats with less than a byte per pixel cannot start at any column by address, so they are
    // really copied. A null image has depth 0, passes the depth test and needs its own check.
    if (image.depth() % 8 != 0 || image.isNull())
        return image.copy(r);
    const int bytesPerPixel = image.depth() / 8;
    // `r` must lie inside the image, as nothing here checks it. The sub-image keeps the parent's
    // line length, so each row steps over the pixels left and right of the cut.
    const uchar* start
        = image.constBits() + qsizetype(r.y()) * image.bytesPerLine() + qsizetype(r.x()) * bytesPerPixel;
    // On the heap because it must outlive this call: it holds a reference to the pixel buffer
    // until Qt runs the cleanup function for the last user of the sub-image.
    auto* keeper = new QImage(image);
    QImage sub(
        start, r.width(), r.height(), image.bytesPerLine(), image.format(),
        [](void* info) { delete static_cast<QImage*>(info); }, keeper);
    // An image built over raw memory starts without a colour space.
    sub.setColorSpace(image.colorSpace());
    return sub;
}

// Closed overlap, so that zero-sized bounds inside the rectangle count.
bool overlaps(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Gives a null image on failure, including a result whose sides are not exactly swapped, since the
// callers map annotations by those sides. A quarter turn only moves whole pixels, so no smoothing
// is needed.
QImage rotated(const QImage& image, bool clockwise)
{
    if (image.isNull())
        return {};
    QImage result = image.transformed(QTransform().rotate(clockwise ? 90 : -90), Qt::FastTransformation);
    if (result.isNull() || result.width() != image.height() || result.height() != image.width())
        return {};
    result.setColorSpace(image.colorSpace());
    return result;
}

// Margins that fit the cap: each side's two margins shrink together, so the base is never cut.
void fitMargins(double size, double cap, double& before, double& after)
{
    // A base already over the cap has no room, and both margins become 0. With size 5000, cap 6000
    // and margins 1500 and 500, room is 1000 and the share 0.5, which gives 750 and 250.
    const double room = std::max(0.0, cap - size);
    const double total = before + after;
    if (total <= room)
        return;
    if (total <= 0) {
        before = after = 0;
        return;
    }
    const double share = room / total;
    // The leading margin is rounded down to whole pixels because it becomes the shift of the base;
    // the other takes the rest, so the sum is exactly the room.
    before = std::floor(before * share);
    after = room - before;
}

} // namespace EditorDocumentImageLocal

using namespace EditorDocumentImageLocal;

// Null when the canvas cannot be allocated; callers must check before painting.
QImage EditorDocument::newCanvas(int width, int height) const
{
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // QPainter copies colour values without converting them, so the canvas carries the base's
    // colour space to keep its colours unchanged.
    const QColorSpace space = shotRef->image.colorSpace();
    // Every colour space this Qt reads from an image is an RGB one.
    canvas.setColorSpace(space.isValid() ? space : QColorSpace(QColorSpace::SRgb));
    canvas.fill(shotRef->hasAlpha ? Qt::transparent : Qt::white);
    return canvas;
}

// Brings the State back to the original's coordinates, so an operation can work on the picture
// without its background. With an offset of (40, 40), an annotation at (100, 100) returns to (60,
// 60). reapplyDecoration is the way back.
EditorDocument::State EditorDocument::undecoratedWorkingState() const
{
    State state = currentState();
    const auto current = decoration();
    if (!current)
        return state;
    state.base = current->original;
    for (Annotation& a : state.annotations)
        a.move(-current->offset.x(), -current->offset.y());
    state.decoration.reset();
    return state;
}

// Expects a State in the original's coordinates. When no tool is installed or it renders nothing,
// the State is left as it is: undecorated, with base and annotations still matching.
void EditorDocument::reapplyDecoration(State& state, const QByteArray& info) const
{
    if (!redecorate)
        return;
    const auto result = redecorate(state.base, shotRef->hasAlpha, info, shotRef->scale);
    if (!result)
        return;
    // Kept before the base is replaced; this is the already edited original, which the next
    // undecorating returns to.
    const QImage original = state.base;
    state.base = result->first;
    for (Annotation& a : state.annotations)
        a.move(result->second.x(), result->second.y());
    state.decoration = Decoration { original, result->first, result->second, info };
}

// `rect` is in pixels of the base as shown. On a decorated image it is moved into the original's
// coordinates, the original is cut, and the background is rendered anew around the result.
void EditorDocument::crop(const QRectF& rect)
{
    const auto current = decoration();
    State state = current ? undecoratedWorkingState() : currentState();
    QRectF r = rect.normalized();
    if (current)
        r.translate(-current->offset);
    const double w = state.base.width(), h = state.base.height();
    // Edges round outward and are then clamped to the image: 10.4 to 20.2 becomes 10 to 21. A
    // rectangle wholly outside leaves less than one pixel and is ignored.
    const double left = std::max(0.0, std::floor(r.left())), top = std::max(0.0, std::floor(r.top()));
    const double right = std::min(w, std::ceil(r.right())), bottom = std::min(h, std::ceil(r.bottom()));
    if (!(right - left >= 1 && bottom - top >= 1))
        return;
    const QRect cut(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
        static_cast<int>(bottom - top));
    const QImage cropped = subImage(state.base, cut);
    if (cropped.isNull())
        return;
    // Taken from the document, not from `state`, which may already be undecorated; undo must bring
    // the decorated image back.
    const State before = currentState();
    state.base = cropped;
    const QRectF kept(cut);
    QList<Annotation> annotations;
    // Tested before the move, while bounds and cut share the same coordinates. Annotations partly
    // inside are kept whole.
    for (const Annotation& a : std::as_const(state.annotations)) {
        if (!overlaps(a.bounds(), kept))
            continue;
        Annotation moved = a;
        moved.move(-left, -top);
        annotations.append(moved);
    }
    state.annotations = annotations;
    if (current)
        reapplyDecoration(state, current->info);
    if (State::isSame(before, state))
        return;
    apply(state);
    commit(before);
}

void EditorDocument::rotate90(bool clockwise)
{
    const auto current = decoration();
    State state = current ? undecoratedWorkingState() : currentState();
    // The sides before the turn, which the point mapping below relies on.
    const double w = state.base.width(), h = state.base.height();
    const QImage turned = rotated(state.base, clockwise);
    if (turned.isNull())
        return;
    const State before = currentState();
    state.base = turned;
    // For a 200 × 100 image turned clockwise, (0, 0) goes to (100, 0), the top-right corner of the
    // 100 × 200 result; the other way it goes to (0, 200), the bottom-left.
    const auto map
        = [&](const QPointF& p) { return clockwise ? QPointF(h - p.y(), p.x()) : QPointF(p.y(), w - p.x()); };
    for (Annotation& a : state.annotations)
        a.transformed(map, 1);
    // Pasted images turn along with their annotations. One that fails to turn keeps its old
    // pixels, and the rest of the operation goes on.
    for (auto it = state.images.begin(); it != state.images.end(); ++it) {
        const QImage image = rotated(it.value(), clockwise);
        if (!image.isNull())
            it.value() = image;
    }
    if (current)
        reapplyDecoration(state, current->info);
    apply(state);
    commit(before);
}

// Scales the base as shown, background included. A decoration no longer matches the new base
// afterwards, so decoration() gives none.
void EditorDocument::resizeImage(double width, double height)
{
    const int w = roundToInt(width), h = roundToInt(height);
    const QImage& base = shotRef->image;
    if (w <= 0 || h <= 0 || (w == base.width() && h == base.height()) || base.isNull())
        return;
    QImage resized = base.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (resized.isNull())
        return;
    resized.setColorSpace(base.colorSpace());
    // Taken from the rounded sizes, so annotations follow the pixels really produced. From 1000 ×
    // 500 to 500 × 400, sx is 0.5, sy 0.8 and their mean k 0.65.
    const double sx = double(w) / base.width(), sy = double(h) / base.height();
    const double k = (sx + sy) / 2;
    edit([&](State& s) {
        s.base = resized;
        for (Annotation& a : s.annotations)
            a.scaled(k, sx, sy);
    });
}

void EditorDocument::expandCanvas(double top, double left, double bottom, double right)
{
    // Negative margins count as 0, so this never cuts.
    top = std::max(0.0, top);
    left = std::max(0.0, left);
    bottom = std::max(0.0, bottom);
    right = std::max(0.0, right);
    const QImage& base = shotRef->image;
    // In pixels: at scale 2 a side may reach 12000.
    const double cap = maxCanvasSide * shotRef->scale;
    fitMargins(base.width(), cap, left, right);
    fitMargins(base.height(), cap, top, bottom);
    const int w = roundToInt(base.width() + left + right), h = roundToInt(base.height() + top + bottom);
    if ((w <= base.width() && h <= base.height()) || w < 1 || h < 1)
        return;
    // The base and the annotations move by the same whole pixels, so they stay aligned.
    const int dx = roundToInt(left), dy = roundToInt(top);
    QImage canvas = newCanvas(w, h);
    if (canvas.isNull())
        return;
    {
        // The block ends the painter before the canvas is assigned to a State, as copying a QImage
        // that is still being painted on copies all its pixels.
        QPainter painter(&canvas);
        painter.drawImage(QPoint(dx, dy), base);
    }
    edit([&](State& s) {
        s.base = canvas;
        for (Annotation& a : s.annotations)
            a.move(dx, dy);
    });
}

// The base stays at the origin, so annotations need no shift. A base of 800 × 600 with a 1000 ×
// 300 image below gives 1000 × 900, the image at (0, 600); uncovered parts show the canvas fill.
void EditorDocument::appendCapture(const QImage& image, bool below)
{
    const QImage& base = shotRef->image;
    const int w = below ? std::max(base.width(), image.width()) : base.width() + image.width();
    const int h = below ? base.height() + image.height() : std::max(base.height(), image.height());
    if (w < 1 || h < 1)
        return;
    QImage canvas = newCanvas(w, h);
    if (canvas.isNull())
        return;
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0), base);
        painter.drawImage(below ? QPoint(0, base.height()) : QPoint(base.width(), 0), image);
    }
    edit([&](State& s) { s.base = canvas; });
}

QUuid EditorDocument::pasteImage(const QImage& image)
{
    const QUuid imageID = QUuid::createUuid();
    Annotation a(AnnotationKind::image);
    a.imageID = imageID;
    a.opacity = 0.5;
    a.shadow = false;
    const double W = shotRef->image.width(), H = shotRef->image.height();
    const double w = image.width(), h = image.height();
    // Only shrinks, never enlarges. A 1600 × 600 image on an 800 × 600 base gets f = 0.5 and the
    // centred rectangle 800 × 300 at (0, 150). The image table keeps the full pixels.
    const double f = (w > 0 && h > 0) ? std::min(W / w, H / h) : 1;
    const QSizeF size = (f < 1 && f > 0) ? QSizeF(w * f, h * f) : QSizeF(w, h);
    a.rect = QRectF(W / 2 - size.width() / 2, H / 2 - size.height() / 2, size.width(), size.height());
    // Image and annotation enter in one edit, so a single undo removes both.
    if (!edit([&](State& s) {
            s.images.insert(imageID, image);
            s.annotations.append(a);
        }))
        return {};
    return a.id;
}

void EditorDocument::addRedactions(const QList<QRectF>& rects, RedactStyle style)
{
    if (rects.isEmpty())
        return;
    // 12 points in pixels, but at least 8: scale 0.5 would give 6 and is raised.
    const double block = std::max(12 * shotRef->scale, 8.0);
    // One edit for the whole list, hence one undo step.
    edit([&](State& s) {
        for (const QRectF& rect : rects) {
            Annotation a(style == RedactStyle::solid ? AnnotationKind::solid : AnnotationKind::pixelate);
            // Normalized first, since a rectangle of negative size would not grow on the right
            // sides. Then 2 pixels are added and edges rounded outward: 10.5 to 20.2 becomes 8 to
            // 23.
            const QRectF grown = rect.normalized().adjusted(-2, -2, 2, 2);
            const double l = std::floor(grown.left()), t = std::floor(grown.top());
            a.rect = QRectF(l, t, std::ceil(grown.right()) - l, std::ceil(grown.bottom()) - t);
            a.param = block;
            a.color = RGBA(0, 0, 0, 1);
            a.shadow = false;
            s.annotations.append(a);
        }
    });
}

QPointF EditorDocument::addGrowingCanvas(Annotation& annotation, bool grow)
{
    const QImage& base = shotRef->image;
    const double W = base.width(), H = base.height();
    double left = 0, top = 0, right = 0, bottom = 0;
    if (grow) {
        const QRectF b = annotation.bounds();
        // How far the annotation sticks out on each side, 0 where it fits.
        left = std::max(-b.left(), 0.0);
        top = std::max(-b.top(), 0.0);
        right = std::max(b.right() - W, 0.0);
        bottom = std::max(b.bottom() - H, 0.0);
    }
    QImage canvas;
    int dx = 0, dy = 0;
    // An overhang of up to one pixel in total does not grow the canvas.
    if (left + top + right + bottom > 1) {
        const double m = 8 * shotRef->scale;
        for (double* side : { &left, &top, &right, &bottom }) {
            // Only sides that overflow get the extra 8 points. At scale 2, a 50-pixel overhang on
            // the right adds 66 pixels there and nothing on the left.
            if (*side > 0)
                *side += m;
        }
        const double cap = maxCanvasSide * shotRef->scale;
        fitMargins(W, cap, left, right);
        fitMargins(H, cap, top, bottom);
        const int w = roundToInt(W + left + right), h = roundToInt(H + top + bottom);
        if ((w > W || h > H) && w >= 1 && h >= 1) {
            dx = roundToInt(left);
            dy = roundToInt(top);
            canvas = newCanvas(w, h);
            if (!canvas.isNull()) {
                QPainter painter(&canvas);
                painter.drawImage(QPoint(dx, dy), base);
            } else {
                // Without a canvas the base stays put, so nothing may shift; the annotation is
                // still added.
                dx = dy = 0;
            }
        }
    }
    // Moved here, while the edit below shifts the existing annotations before appending this one,
    // so none is moved twice.
    if (dx != 0 || dy != 0)
        annotation.move(dx, dy);
    edit([&](State& s) {
        if (!canvas.isNull()) {
            s.base = canvas;
            for (Annotation& a : s.annotations)
                a.move(dx, dy);
        }
        s.annotations.append(annotation);
        if (annotation.kind == AnnotationKind::counter) {
            renumberList(s.annotations);
            // The caller's copy stays equal to what is stored.
            annotation.number = s.annotations.last().number;
        }
    });
    return QPointF(dx, dy);
}

// The render is taken before the edit, while the annotations are still there. Pasted images go
// too, as no annotation is left to refer to them.
void EditorDocument::mergeIntoImage()
{
    if (annotationList.isEmpty())
        return;
    const QImage flat = renderFlattened();
    if (flat.isNull())
        return;
    edit([&](State& s) {
        s.base = flat;
        s.annotations.clear();
        s.images.clear();
    });
}

QImage EditorDocument::renderFlattened() const
{
    // Without an installed renderer the result is the bare base, annotations left out.
    if (!flattener)
        return shotRef->image;
    return flattener(FlattenRequest { shotRef->image, annotationList, imageTable, shotRef->scale,
        AppSettings::shared().measureInPixels() });
}

void EditorDocument::setDecoration(const QImage& image, const std::optional<QString>& coalesceKey,
    const std::optional<Decoration>& value, double dx, double dy)
{
    edit(
        [&](State& s) {
            s.base = image;
            s.decoration = value;
            // A shift relative to where the annotations lie now, not the decoration's offset:
            // going from an offset of 40 to one of 60 takes a shift of 20.
            if (dx != 0 || dy != 0) {
                for (Annotation& a : s.annotations)
                    a.move(dx, dy);
            }
        },
        coalesceKey);
}
