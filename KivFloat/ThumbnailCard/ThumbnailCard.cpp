/*
 * Paints a thumbnail card and turns mouse input into calls on its actions. The buttons are not
 * child widgets: one layout function gives their rectangles, and painting, hit testing and
 * tooltips share it. A press records either a button or a possible drag start; the release then
 * runs the button, or enough movement starts a drag that blocks in a nested event loop until the
 * drop. What is shown comes from the model at each paint, so a change there needs no more than a
 * repaint.
 */
#include "KivFloat/ThumbnailCard/ThumbnailCard.h"

#include "KivFloat/FloatIcons.h"
#include "KivFloat/ThumbnailCard/ThumbnailModel.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/Theme.h"
#include "Platform/X11DragData.h"

#include <QDrag>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ThumbnailCardLocal {

constexpr double pad = 10;
constexpr double rowHeight = 64;
constexpr double buttonHeight = 30;
constexpr double barHeight = 3;
constexpr double spacing = 10;
constexpr double buttonGap = 6;
// 10 + 64 + 10 + 30 + 10 + 3 + 10 = 137. The progress bar is placed from the bottom edge and the
// rest from the top, so a new row must be added to this sum.
constexpr int cardHeight = int(pad + rowHeight + spacing + buttonHeight + spacing + barHeight + pad);
// The order here is the order from left to right, and buttonRect adds up the widths in this order.
constexpr std::array<ThumbnailCard::Button, 5> allButtons { ThumbnailCard::Button::annotate,
    ThumbnailCard::Button::copy, ThumbnailCard::Button::save, ThumbnailCard::Button::pin,
    ThumbnailCard::Button::close };

bool isSquare(ThumbnailCard::Button b)
{
    return b == ThumbnailCard::Button::pin || b == ThumbnailCard::Button::close;
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace ThumbnailCardLocal

// The model is kept by reference and must outlive the card.
ThumbnailCard::ThumbnailCard(ThumbnailModel& m, ThumbnailActions a, QWidget* parent)
    : QWidget(parent)
    , model(m)
    , actions(std::move(a))
{
    // Leaves the corners outside the rounded outline see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, move events come only while a button is held, and hover would not work.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    connect(&model, &ThumbnailModel::changed, this, qOverload<>(&QWidget::update));
    connect(&Lang::shared(), &Lang::currentChanged, this, qOverload<>(&QWidget::update));
}

QSize ThumbnailCard::sizeHint() const
{
    return { cardWidth, ThumbnailCardLocal::cardHeight };
}

QRectF ThumbnailCard::thumbnailRowRect() const
{
    using namespace ThumbnailCardLocal;
    return { pad, pad, cardWidth - 2 * pad, rowHeight };
}

QRectF ThumbnailCard::buttonRect(Button button) const
{
    using namespace ThumbnailCardLocal;
    const double y = pad + rowHeight + spacing;
    // What is left after both margins, the two square buttons and the four gaps is shared equally
    // by the three text buttons.
    const double room = cardWidth - 2 * pad - 2 * buttonHeight - 4 * buttonGap;
    const double textWidth = room / 3;
    double x = pad;
    for (const Button b : allButtons) {
        const double w = isSquare(b) ? buttonHeight : textWidth;
        if (b == button)
            return { x, y, w, buttonHeight };
        x += w + buttonGap;
    }
    return {};
}

QString ThumbnailCard::buttonLabel(Button button) const
{
    switch (button) {
    case Button::annotate:
        return Lang::pick(QStringLiteral("Annotate"), QStringLiteral("Chú thích"));
    case Button::copy:
        return Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép"));
    case Button::save:
        return Lang::pick(QStringLiteral("Save"), QStringLiteral("Lưu"));
    case Button::pin:
        // The pin button is drawn as an icon, so it has no text.
        return {};
    case Button::close:
        return QStringLiteral("×");
    }
    return {};
}

QString ThumbnailCard::buttonTooltip(Button button) const
{
    switch (button) {
    case Button::annotate:
        return Lang::pick(QStringLiteral("Open in the editor (double-click the thumbnail)"),
            QStringLiteral("Mở trong trình chỉnh sửa (nhấp đúp vào ảnh thu nhỏ)"));
    case Button::copy:
        return Lang::pick(QStringLiteral("Copy image"), QStringLiteral("Chép ảnh"));
    case Button::save:
        return Lang::pick(
            QStringLiteral("Save to the Vantle folder"), QStringLiteral("Lưu vào thư mục Vantle"));
    case Button::pin:
        return Lang::pick(QStringLiteral("Pin image"), QStringLiteral("Ghim ảnh"));
    case Button::close:
        return Lang::pick(QStringLiteral("Close"), QStringLiteral("Đóng"));
    }
    return {};
}

QString ThumbnailCard::statusText() const
{
    return model.status().value_or(Lang::pick(QStringLiteral("Captured"), QStringLiteral("Đã chụp")));
}

// Fits the image into 160 × 110 without enlarging it: 1920 × 1080 gives factor 1/12 and 160 × 90.
// Each side is then raised to at least 32, so 3000 × 100 becomes 160 × 32 and loses its
// proportions. A width of zero skips the division.
QSize ThumbnailCard::dragImageSize(const QSize& image)
{
    const double factor
        = image.width() > 0 ? std::min({ 160.0 / image.width(), 110.0 / image.height(), 1.0 }) : 1.0;
    return { std::max(32, int(std::lround(image.width() * factor))),
        std::max(32, int(std::lround(image.height() * factor))) };
}

// The file's URL is always offered; raw bytes are added only when their type is known too. The
// caller takes ownership of the result.
QMimeData* ThumbnailCard::mimeData(const ThumbnailDragItem& item)
{
    auto* data = new QMimeData;
    data->setUrls({ QUrl::fromLocalFile(item.file) });
    if (item.data && item.mimeType)
        data->setData(*item.mimeType, *item.data);
    return data;
}

std::optional<ThumbnailCard::Button> ThumbnailCard::buttonAt(const QPointF& point) const
{
    for (const Button b : ThumbnailCardLocal::allButtons)
        if (buttonRect(b).contains(point))
            return b;
    return std::nullopt;
}

void ThumbnailCard::run(Button button)
{
    // An action that was not set is skipped, since calling an empty std::function throws.
    const auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    switch (button) {
    case Button::annotate:
        return call(actions.annotate);
    case Button::copy:
        return call(actions.copy);
    case Button::save:
        return call(actions.save);
    case Button::pin:
        return call(actions.pin);
    case Button::close:
        return call(actions.close);
    }
}

void ThumbnailCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressed = buttonAt(event->position());
    dragging = false;
    downAt.reset();
    // A drag can begin only in the thumbnail row; a press on a button or in the margins leaves no
    // start point.
    if (!pressed && thumbnailRowRect().contains(event->position()))
        downAt = event->position().toPoint();
    update();
}

void ThumbnailCard::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && thumbnailRowRect().contains(event->position())) {
        // Without a start point, moving the pointer during the second click cannot begin a drag.
        downAt.reset();
        if (actions.annotate)
            actions.annotate();
        return;
    }
    // Qt sends a double click in place of the second press, so elsewhere it counts as a press;
    // otherwise the second of two quick clicks on a button would be lost.
    mousePressEvent(event);
}

void ThumbnailCard::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<Button> over = buttonAt(event->position());
    // Repaints when the hovered button changes, not on each move.
    if (over != hovered) {
        hovered = over;
        update();
    }
    setCursor(thumbnailRowRect().contains(event->position()) ? Qt::OpenHandCursor : Qt::ArrowCursor);
    if (dragging || !downAt || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->position() - QPointF(*downAt);
    // Small jitter does not start a drag: a move of (2, 2) is about 2.8 long and is ignored, (3,
    // 1) is about 3.2 and starts one.
    if (std::hypot(moved.x(), moved.y()) > 3)
        startDrag(event->position().toPoint());
}

void ThumbnailCard::startDrag(const QPoint& at)
{
    // Asked for before any state changes. With no item the start point stays, so the next move
    // asks again.
    const std::optional<ThumbnailDragItem> item = actions.dragItem ? actions.dragItem() : std::nullopt;
    if (!item)
        return;
    // Events still arrive during the nested loop in exec; this flag keeps a move from starting a
    // second drag.
    dragging = true;
    // The card may be deleted while exec runs, so it has to be checked afterwards.
    QPointer<ThumbnailCard> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData(*item));
    // A full-screen shot's bytes exceed what one X request carries: they go in pieces.
    if (item->data && item->mimeType)
        X11DragData::offer(*item->mimeType, *item->data);
    const QImage& thumbnail = model.thumbnail;
    const QSize size = dragImageSize(thumbnail.size());
    if (!thumbnail.isNull()) {
        // The picture is scaled in device pixels and then marked with the ratio: at ratio 2, a 160
        // × 90 picture holds 320 × 180 pixels and still shows at 160 × 90. The hot spot is in
        // logical units, at the centre.
        const qreal ratio = devicePixelRatioF();
        QPixmap pixmap = QPixmap::fromImage(
            thumbnail.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(size.width() / 2, size.height() / 2));
    }
    Q_UNUSED(at);
    // The card never has the keyboard focus, so Escape would reach whatever window has it; held
    // for the drag, it reaches the drag and cancels it.
    grabKeyboard();
    // Must come before exec, which does not return until the drag is over.
    if (actions.dragStarted)
        actions.dragStarted();
    const Qt::DropAction result = drag->exec(Qt::CopyAction, Qt::CopyAction);
    // Dropped nowhere: nobody will ask for the bytes. A receiver asks after the drop otherwise.
    if (result == Qt::IgnoreAction)
        X11DragData::withdraw();
    // From here on members are used, so a deleted card has to stop. Withdrawing the bytes does not
    // need the card and is done before.
    if (!self)
        return;
    // The drag state is cleared before dragEnded is called, so the handler finds the card ready
    // for another drag.
    releaseKeyboard();
    dragging = false;
    downAt.reset();
    if (actions.dragEnded)
        actions.dragEnded(result != Qt::IgnoreAction);
}

void ThumbnailCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The pressed button is taken and cleared first, so the repaint shows it released and the
    // action runs last. Letting go over another spot cancels the click.
    const std::optional<Button> was = std::exchange(pressed, std::nullopt);
    downAt.reset();
    update();
    if (was && buttonAt(event->position()) == was)
        run(*was);
}

void ThumbnailCard::leaveEvent(QEvent* event)
{
    // No move event follows once the pointer is outside, so the highlight has to be cleared here.
    hovered.reset();
    update();
    QWidget::leaveEvent(event);
}

bool ThumbnailCard::event(QEvent* event)
{
    // The painted buttons have no tooltips of their own, so the text is looked up by position.
    // Given the button's rectangle, Qt hides the tip when the pointer leaves it.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<Button> b = buttonAt(help->pos()))
            QToolTip::showText(help->globalPos(), buttonTooltip(*b), this, buttonRect(*b).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void ThumbnailCard::paintButton(QPainter& p, Button button) const
{
    const QRectF r = buttonRect(button);
    const bool hover = hovered == button;
    const bool primary = button == Button::annotate;
    const bool ghost = button == Button::close;
    QColor ground = hover ? Theme::dusk() : Theme::steel();
    QColor text = Theme::snow();
    if (primary) {
        ground = hover ? Theme::accentDeep() : Theme::accent();
        text = Theme::ink();
    } else if (ghost) {
        ground = hover ? Theme::steel() : Qt::transparent;
        text = hover ? Theme::snow() : Theme::fog();
    }
    // The matching restore undoes the opacity, font and pen, so one button's look does not carry
    // over to the next.
    p.save();
    if (pressed == button)
        p.setOpacity(0.85);
    p.fillPath(ThumbnailCardLocal::rounded(r, 8), ground);
    if (button == Button::pin) {
        SVGIcon(FloatIcons::pin(), 24, 14, 2).paint(p, r, text);
    } else {
        QFont font = button == Button::close ? Theme::ui(16, Theme::Weight::regular)
                                             : Theme::ui(12, Theme::Weight::semibold);
        const QString label = buttonLabel(button);
        const double width = QFontMetricsF(font).horizontalAdvance(label);
        // A long label shrinks to leave 4 units on each side, but not below 85 % of its size. With
        // 54 units of room, a label 60 wide is drawn at 0.9; one 80 wide would need 0.675 and
        // stops at 0.85.
        if (width > r.width() - 8)
            font.setPointSizeF(font.pointSizeF() * std::max(0.85, (r.width() - 8) / width));
        p.setFont(font);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, label);
    }
    p.restore();
}

void ThumbnailCard::paintEvent(QPaintEvent*)
{
    using namespace ThumbnailCardLocal;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving in by half a unit puts the outline, 1 wide, fully inside the widget instead of
    // cutting off its outer half.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ground = Theme::night();
    ground.setAlphaF(0.94);
    p.fillPath(rounded(card, 14), ground);
    p.setPen(QPen(Theme::steel(), 1));
    p.drawPath(rounded(card, 14));

    const QRectF row = thumbnailRowRect();
    const QRectF frame(row.left(), row.top(), 96, rowHeight);
    p.save();
    p.setClipPath(rounded(frame, 8));
    // The white ground shows around the picture, through its transparent parts, and alone when
    // there is no thumbnail.
    p.fillPath(rounded(frame, 8), Qt::white);
    if (!model.thumbnail.isNull()) {
        const QRectF inner = frame.adjusted(4, 4, -4, -4);
        // The picture gets 88 × 56 inside the frame; 1920 × 1080 becomes 88 × 49.5 and is centred.
        // Small images are enlarged as well.
        QSizeF fit = QSizeF(model.thumbnail.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, model.thumbnail);
    }
    p.restore();

    const double textX = frame.right() + 10;
    const double textWidth = row.right() - textX;
    const QFont statusFont = Theme::ui(13, Theme::Weight::semibold);
    const QFont infoFont = Theme::mono(11, Theme::Weight::medium);
    const QFont captionFont = Theme::font(Theme::TextStyle::caption);
    // The first line is at least as tall as the mascot's 20 units, so the two can be centred on
    // each other.
    const double h1 = std::max(20.0, QFontMetricsF(statusFont).height());
    const double h2 = QFontMetricsF(infoFont).height();
    const double h3 = QFontMetricsF(captionFont).height();
    // The three lines and the two gaps of 3 between them are centred as one block on the row.
    double y = row.center().y() - (h1 + h2 + h3 + 6) / 2;
    Mascot::draw(p, model.mood(), QRectF(textX, y + (h1 - 20) / 2, 20, 20));
    p.setFont(statusFont);
    p.setPen(Theme::snow());
    // 26 is the mascot's 20 units and a gap of 6.
    const QRectF statusRect(textX + 26, y, textWidth - 26, h1);
    p.drawText(statusRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(statusFont).elidedText(statusText(), Qt::ElideRight, statusRect.width()));
    y += h1 + 3;
    p.setFont(infoFont);
    p.setPen(Theme::fog());
    p.drawText(QRectF(textX, y, textWidth, h2), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(infoFont).elidedText(model.info(), Qt::ElideRight, textWidth));
    y += h2 + 3;
    p.setFont(captionFont);
    const QString hint = Lang::pick(
        QStringLiteral("Drag straight into another app"), QStringLiteral("Kéo thẳng vào ứng dụng khác"));
    p.drawText(QRectF(textX, y, textWidth, h3), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetricsF(captionFont).elidedText(hint, Qt::ElideRight, textWidth));

    for (const Button b : allButtons)
        paintButton(p, b);

    const QRectF bar(pad, height() - pad - barHeight, cardWidth - 2 * pad, barHeight);
    p.fillPath(rounded(bar, barHeight / 2), Theme::steel());
    // Keeps the filled part inside the bar if the model reports a value outside 0…1.
    const double progress = std::clamp(model.progress(), 0.0, 1.0);
    if (progress > 0)
        p.fillPath(rounded(QRectF(bar.topLeft(), QSizeF(bar.width() * progress, barHeight)), barHeight / 2),
            Theme::sun());
}
