/*
 * Lays out and paints one toast card and passes clicks and pointer moves to the handlers it was
 * given. The constructor creates the child widgets from the content, then sizes the card from
 * computeLayout. Placing the children and painting both recompute that same layout, so widgets and
 * painted text stay aligned. The first show records a start time, and a timer repaints the bar as
 * progress falls from 1 to 0. The bar is display only: the card doesn't hide itself when it runs
 * out, so its owner must do that.
 */
#include "KivKit/UI/ToastView.h"

#include "KivKit/UI/KitText.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double padding = 14;
constexpr double rowSpacing = 10;
constexpr double itemSpacing = 10;
constexpr double spacerMin = 8;
constexpr double mascotSize = 28;
constexpr double closeSize = 20;
constexpr double buttonHeight = 28;
constexpr double barHeight = 3;
// 340 less 14 on each side leaves 312, which is also the progress bar's full width.
constexpr double innerWidth = ToastView::cardWidth - 2 * padding;

QFont titleFont()
{
    return Theme::nsUIFont(14, Theme::Weight::semibold);
}
QFont subtitleFont()
{
    return Theme::nsUIFont(13, Theme::Weight::regular);
}

// The close button: a bold cross without chrome.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        // Clicking the cross or tabbing through the window doesn't move keyboard focus to it.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(static_cast<int>(closeSize), static_cast<int>(closeSize));
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Built at the first paint and shared by all close buttons.
        static const SVGIcon cross = SVGIcon::symbol(QStringLiteral("xmark"),
            { SVGPiece(QStringLiteral("M6 6L18 18M18 6L6 18"), false, true, 3.4) }, 10);
        cross.paint(painter, QRectF(rect()), Theme::fog());
    }
};

} // namespace

// Positions in card coordinates, computed afresh on each request and not cached. The rectangle of
// a button that doesn't exist stays empty.
struct ToastView::Layout {
    KitText title;
    std::optional<KitText> subtitle;
    double textX = 0;
    double row1Height = 0;
    QRectF primaryRect;
    QRectF secondaryRect;
    QRectF closeRect;
    QRectF barRect;
    double height = 0;
};

// The clock is held by reference and must outlive the card. The buttons have to exist before the
// size is set, because the layout reads their size hints.
ToastView::ToastView(Content content, Handlers handlers, KitClock& clock, QWidget* parent)
    : QWidget(parent)
    , toast(std::move(content))
    , handlers(std::move(handlers))
    , clock(clock)
{
    // Lets the area outside the rounded corners show what lies behind the card.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    mascot = new KivMascotView(toast.mood, mascotSize, std::nullopt, this);
    close = new CloseButton(this);
    // The member needs this-> because the bare name means the constructor's parameter, which has
    // already been moved from.
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (this->handlers.close)
            this->handlers.close();
    });
    // Only these layouts exist: no action title means no buttons at all.
    if (toast.actionTitle) {
        primary = new KivButton(*toast.actionTitle, KivButtonKind::primary, true, buttonHeight, this);
        connect(primary, &QAbstractButton::clicked, this, [this] {
            if (this->handlers.action)
                this->handlers.action();
        });
        // Nested so that a secondary button implies a primary one; a secondary title without an
        // action title is ignored.
        if (toast.secondaryTitle) {
            secondary
                = new KivButton(*toast.secondaryTitle, KivButtonKind::secondary, true, buttonHeight, this);
            connect(secondary, &QAbstractButton::clicked, this, [this] {
                if (this->handlers.secondary)
                    this->handlers.secondary();
            });
        }
    }
    repaintTimer.setInterval(33);
    connect(&repaintTimer, &QTimer::timeout, this, [this] {
        // Repainting before the test means the tick that finds the bar empty still draws it empty
        // before the timer stops.
        update();
        if (progress() <= 0)
            repaintTimer.stop();
    });
    setFixedSize(sizeHint());
    // Places the children now, without waiting for a resize event, which Qt may hold back until
    // the widget is shown.
    placeChildren();
}

bool ToastView::subtitleIsCut() const
{
    const Layout layout = computeLayout();
    return layout.subtitle && layout.subtitle->isTruncated();
}

ToastView::Layout ToastView::computeLayout() const
{
    Layout layout;
    const double primaryWidth = primary ? primary->sizeHint().width() : 0;
    const double topButton = primaryInTopRow() ? primaryWidth + itemSpacing : 0;
    layout.textX = padding + mascotSize + itemSpacing;
    // Takes the mascot, the gaps, the close button and any top-row button from the inner width.
    // With no button that is 312 - 28 - 10 - 10 - 8 - 10 - 20 = 226; an 80 wide primary button
    // takes another 90 and leaves 136.
    const double textWidth = innerWidth - mascotSize - itemSpacing - itemSpacing - spacerMin - itemSpacing
        - topButton - closeSize;
    layout.title = KitText(toast.title, titleFont(), textWidth);
    double textHeight = layout.title.size().height();
    if (toast.subtitle) {
        layout.subtitle = KitText(*toast.subtitle, subtitleFont(), textWidth, 3);
        // The gap of 2 between title and subtitle is repeated in paintEvent, and the two must
        // change together.
        textHeight += 2 + layout.subtitle->size().height();
    }
    layout.row1Height
        = std::max({ mascotSize, textHeight, closeSize, primaryInTopRow() ? buttonHeight : 0.0 });
    const double right = cardWidth - padding;
    layout.closeRect = QRectF(right - closeSize, padding, closeSize, closeSize);
    double y = padding + layout.row1Height;
    if (primaryInTopRow()) {
        layout.primaryRect = QRectF(
            layout.closeRect.left() - itemSpacing - primaryWidth, padding, primaryWidth, buttonHeight);
    } else if (primary) {
        // A primary button outside the top row means a secondary one exists, so the pointer below
        // needs no check. Both are placed from the right edge leftwards.
        y += rowSpacing;
        const double secondaryWidth = secondary->sizeHint().width();
        layout.primaryRect = QRectF(right - primaryWidth, y, primaryWidth, buttonHeight);
        layout.secondaryRect
            = QRectF(layout.primaryRect.left() - 8 - secondaryWidth, y, secondaryWidth, buttonHeight);
        y += buttonHeight;
    }
    y += rowSpacing;
    layout.barRect = QRectF(padding, y, innerWidth, barHeight);
    // Rounded up so that the whole-pixel widget height doesn't cut into the bottom padding. With a
    // first row 28 high and no bottom buttons, the bar starts at 52 and the card is 69 high; a
    // bottom button row adds 38, giving 107.
    layout.height = std::ceil(y + barHeight + padding);
    return layout;
}

QSize ToastView::sizeHint() const
{
    return { cardWidth, static_cast<int>(computeLayout().height) };
}

void ToastView::placeChildren()
{
    const Layout layout = computeLayout();
    mascot->move(static_cast<int>(padding), static_cast<int>(padding));
    close->setGeometry(layout.closeRect.toRect());
    if (primary)
        primary->setGeometry(layout.primaryRect.toRect());
    if (secondary)
        secondary->setGeometry(layout.secondaryRect.toRect());
}

void ToastView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

double ToastView::progress() const
{
    if (!startedAt)
        return 1;
    // Guards the division below; a zero or negative duration counts as already over once the bar
    // has started.
    if (toast.duration <= 0)
        return 0;
    // Derived from the clock and not from counted ticks, so late repaints don't slow the bar. One
    // second into a four second toast gives 0.75; the clamp holds it at 0 afterwards.
    return std::clamp(1.0 - (clock.now() - *startedAt) / toast.duration, 0.0, 1.0);
}

// Calling this again overwrites the start time, so the bar runs again from full.
void ToastView::startProgress()
{
    startedAt = clock.now();
    repaintTimer.start();
    update();
}

void ToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!startedAt)
        startProgress();
}

void ToastView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    repaintTimer.stop();
}

void ToastView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // A handler may be left unset, and calling an empty std::function would throw.
    if (handlers.hover)
        handlers.hover(true);
}

void ToastView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (handlers.hover)
        handlers.hover(false);
}

void ToastView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset keeps the one pixel outline, which is centred on the path, inside the
    // widget.
    card.addRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::xLarge, Theme::Radius::xLarge);
    painter.fillPath(card, Theme::navy());
    painter.strokePath(card, QPen(Theme::steel(), 1));

    const Layout layout = computeLayout();
    layout.title.draw(painter, QPointF(layout.textX, padding), Theme::snow());
    if (layout.subtitle)
        layout.subtitle->draw(
            painter, QPointF(layout.textX, padding + layout.title.size().height() + 2), Theme::fog());

    const QRectF bar = layout.barRect;
    QPainterPath track;
    track.addRoundedRect(bar, barHeight / 2, barHeight / 2);
    painter.fillPath(track, Theme::steel());
    const double filled = bar.width() * progress();
    if (filled > 0) {
        QPainterPath fill;
        // The horizontal corner radius shrinks with the fill so it doesn't exceed half its width:
        // 2 filled gives a radius of 1, while 3 or more gives 1.5.
        fill.addRoundedRect(
            QRectF(bar.left(), bar.top(), filled, barHeight), std::min(barHeight, filled) / 2, barHeight / 2);
        painter.fillPath(fill, Theme::sun());
    }
}
