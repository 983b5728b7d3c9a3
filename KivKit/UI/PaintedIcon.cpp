/*
 * Wraps a drawing function in an icon engine, so the icon is drawn afresh at the size asked.
 * paint() calls the function on the given painter, and pixmap() goes through paint() on an image
 * of its own.
 */
#include "KivKit/UI/PaintedIcon.h"

#include <QIconEngine>
#include <QImage>
#include <QPixmap>

namespace {

class PaintedIconEngine final : public QIconEngine {
public:
    explicit PaintedIconEngine(PaintedIcon::Painter painter)
        : painter(std::move(painter))
    { }

    void paint(QPainter* target, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter(*target, rect);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, which would show wherever the function does not draw.
        image.fill(Qt::transparent);
        QPainter target(&image);
        paint(&target, QRect(QPoint(0, 0), size), mode, state);
        target.end();
        return QPixmap::fromImage(image);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new PaintedIconEngine(painter); }
    QString key() const override { return QStringLiteral("PaintedIconEngine"); }

private:
    PaintedIcon::Painter painter;
};

} // namespace

namespace PaintedIcon {

QIcon make(Painter paint)
{
    // QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(std::move(paint)));
}

} // namespace PaintedIcon
