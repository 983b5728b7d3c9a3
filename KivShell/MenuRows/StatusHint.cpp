/*
 * Shapes, places and draws a hint bubble with an arrow that points at an anchor on the screen. The
 * placement yields the bubble's origin and an arrow offset measured from its left edge; the view
 * holds such an offset in its shape, which limits it to the usable part of the top edge only when
 * the outline is built. The view sizes itself to its contents, follows language changes through a
 * signal and reports a click through the dismiss handler.
 */
#include "KivShell/MenuRows/StatusHint.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Support/ShellIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Free margin around the bubble on all four sides. The layout margins and bubbleRect() both count
// on it, so text and outline move together if it changes.
constexpr double inset = 1;

// The close mark, drawn in the muted text colour.
class CloseMark : public QWidget {
public:
    explicit CloseMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(11, 11);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SVGIcon(ShellIcons::xmark(), 24, 11, 2.4).paint(painter, rect(), Ed::textMuted().resolve(this));
    }
};

} // namespace

// With a width of 200, an arrowX of 5 becomes 19 and one of 190 becomes 181. The 19 leaves room
// for the corner of 10 and half the arrow, 7, with 2 of straight edge between.
double MenuBarBubbleShape::tipX(double width) const
{
    // Raised to 19 first, then lowered to width − 19: on a bubble narrower than 38 the second wins.
    return std::min(std::max(arrowX, 19.0), width - 19.0);
}

QPainterPath MenuBarBubbleShape::path(const QRectF& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    const double a = tipX(w);
    QPainterPath p;
    // Runs clockwise from the end of the top-left corner, as if the bubble lay at the origin; the
    // shift to the real rectangle comes last. Each arc begins where the line before it ends, so
    // changing a corner means changing both.
    p.moveTo(10, 8);
    p.lineTo(a - 7, 8);
    p.lineTo(a, 0);
    p.lineTo(a + 7, 8);
    p.lineTo(w - 10, 8);
    // Quarter arcs of radius 10, each in its corner's 20 × 20 square (angles counter-clockwise
    // from three o'clock, y downwards).
    p.arcTo(QRectF(w - 20, 8, 20, 20), 90, -90);
    p.lineTo(w, h - 10);
    p.arcTo(QRectF(w - 20, h - 20, 20, 20), 0, -90);
    p.lineTo(10, h);
    p.arcTo(QRectF(0, h - 20, 20, 20), 270, -90);
    p.lineTo(0, 18);
    p.arcTo(QRectF(0, 8, 20, 20), 180, -90);
    p.closeSubpath();
    p.translate(rect.topLeft());
    return p;
}

// Take a visible area of 1000 × 800 at the origin, a bubble of 300 × 50 and an anchor centred at
// 950 with its bottom at 24. Centring gives x = 800, the right limit lowers it to 692, y is 26 and
// the arrow offset is 950 − 692 = 258.
HintPlacement HintPlacement::compute(
    const std::optional<QRectF>& anchor, const QRectF& visible, const QSizeF& size)
{
    const double cx = anchor ? anchor->center().x() : visible.right() - 80;
    const double top = anchor ? anchor->bottom() : visible.top();
    double x = cx - size.width() / 2;
    if (x <= visible.left() + 8)
        x = visible.left() + 8;
    // Checked second, so it wins on a screen narrower than the bubble.
    if (x > visible.right() - size.width() - 8)
        x = visible.right() - size.width() - 8;
    double y = top + 2;
    if (y + size.height() > visible.bottom() - 8)
        y = visible.bottom() - 8 - size.height();
    // Taken from the final x, so the arrow still aims at the anchor's middle after the bubble was
    // pushed sideways.
    return { QPointF(x, y), cx - x };
}

MenuBarHintView::MenuBarHintView(double arrowX, std::function<void()> dismissAction, QWidget* parent)
    : QWidget(parent)
    , dismiss(std::move(dismissAction))
{
    shape.arrowX = arrowX;
    // Lets what is behind show through beside the arrow and outside the round corners, which
    // paintEvent leaves unpainted.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(10);
    // 14 at the sides, 18 at the top (8 of them for the arrow), 10 at the bottom, inside the inset.
    row->setContentsMargins(14 + inset, 18 + inset, 14 + inset, 10 + inset);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(new KivMascotView(KivMood::ready, 22, true, this), 0, Qt::AlignVCenter);
    label = new QLabel(message(), this);
    label->setFont(Theme::nsUIFont(12, Theme::Weight::medium));
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Ed::text().resolve(this));
    label->setPalette(palette);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(new CloseMark(this), 0, Qt::AlignVCenter);
    // Naming this view as the receiver ends the connection when the view is destroyed. The size is
    // adjusted before textChanged goes out, so a listener already reads the new size.
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        label->setText(message());
        adjustSize();
        update();
        emit textChanged();
    });
}

QString MenuBarHintView::message()
{
    return Lang::pick(QStringLiteral("Vantle is here — not in the taskbar"),
        QStringLiteral("Vantle ở đây, không có trong thanh tác vụ"));
}

QString MenuBarHintView::text() const
{
    return label->text();
}

// Keeps the value as given; arrowX() returns it unlimited, while the drawn tip stays within the
// bubble.
void MenuBarHintView::setArrowX(double arrowX)
{
    shape.arrowX = arrowX;
    update();
}

QRectF MenuBarHintView::bubbleRect() const
{
    return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
}

void MenuBarHintView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The label's colour follows the scheme the panel was given.
    QPalette palette = label->palette();
    const QColor textColor = Ed::text().resolve(this);
    // Compared first, because setting a palette makes the label repaint; doing so on each paint
    // would cause needless further paints.
    if (palette.color(QPalette::WindowText) != textColor) {
        palette.setColor(QPalette::WindowText, textColor);
        label->setPalette(palette);
    }
    // Half a pixel in, so the 1-wide outline lands on whole pixels.
    const QPainterPath outline = shape.path(bubbleRect().adjusted(0.5, 0.5, -0.5, -0.5));
    painter.fillPath(outline, Ed::background().resolve(this));
    QPen pen(Ed::line().resolve(this), 1);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
}

void MenuBarHintView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void MenuBarHintView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A release counts only inside the view, so pressing and then dragging off it cancels the
    // click.
    if (rect().contains(event->position().toPoint()) && dismiss)
        dismiss();
}
