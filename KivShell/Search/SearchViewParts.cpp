/*
 * Paints three small parts of the search window with QPainter: a line icon, a clear button and a
 * rounded backdrop. Each widget keeps a callback instead of a fixed colour and calls it inside
 * paintEvent, so a repaint is enough to pick up a new colour. Nothing here schedules that repaint,
 * and the callbacks must not be empty, since they are called without a check.
 */
#include "SearchViewParts.h"

#include "KivKit/UI/SVGIcon.h"
#include "KivShell/Support/ShellIcons.h"

#include <QPainter>
#include <QPainterPath>

SearchIconView::SearchIconView(
    QList<SVGPiece> iconPieces, double size, std::function<QColor()> iconColor, QWidget* parent)
    : QWidget(parent)
    , pieces(std::move(iconPieces))
    , side(size)
    , color(std::move(iconColor))
{
    setFixedSize(sizeHint());
    // Mouse events go to whatever lies underneath, so the icon never swallows a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize SearchIconView::sizeHint() const
{
    return { qRound(side), qRound(side) };
}

void SearchIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SVGIcon(pieces, 24, side, 1.8).paint(painter, QRectF(rect()), color());
}

SearchClearButton::SearchClearButton(std::function<QColor()> iconColor, QWidget* parent)
    : QAbstractButton(parent)
    , color(std::move(iconColor))
{
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void SearchClearButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SVGIcon(ShellIcons::xmark(), 24, 14, 1.8).paint(painter, QRectF(rect()), color());
}

SearchBackdrop::SearchBackdrop(double cornerRadius, std::function<Look()> lookNow, QWidget* parent)
    : QWidget(parent)
    , radius(cornerRadius)
    , look(std::move(lookNow))
{ }

void SearchBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look now = look();
    // The pen is centred on the path, so the path moves in by half the pen's width to keep the
    // outline inside the widget: a width of 1 gives 0.5. With a fully transparent border the fill
    // reaches the edges.
    const double inset = now.border.alpha() > 0 ? now.borderWidth / 2 : 0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.fillPath(path, now.fill);
    if (now.border.alpha() > 0) {
        painter.setPen(QPen(now.border, now.borderWidth));
        painter.drawPath(path);
    }
}
