/*
 * Builds a row of pills from the model's state, paints it and turns a left click into a queued
 * call of the model's pill action. pills() is the single source of titles, selection and order;
 * pillRects() measures that list, and painting, hit-testing and tooltips match the two by index.
 * Both are computed anew on each use, so no stored layout can go stale. Drags fade the row out
 * through ChromeFade, while changes of model or language measure and repaint it.
 */
#include "KivCapture/OverlayView/ModePillsView.h"

#include "KivCapture/OverlayView/ChromeFade.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/SVGPiece.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace ModePillsViewLocal {

// This path and the next also serve as keys: pillIcon() and paintEvent() recognise them by
// comparing the text, so a pill must use these constants and not a copy that may drift.
const QString areaPath
    = QStringLiteral("M3 8V5Q3 3 5 3H8 M16 3H19Q21 3 21 5V8 M21 16V19Q21 21 19 21H16 M8 21H5Q3 21 3 19V16");
const QString textPath
    = QStringLiteral("M3 8V4Q3 3 4 3H8 M16 21H20Q21 21 21 20V16 M7 8H17 M7 12H15 M7 16H17");

QString hotkey(quint32 keyCode, quint64 modifiers)
{
    return KeyCombo(keyCode, modifiers).displayString();
}

// The two known paths yield an icon of two pieces, a named symbol followed by the stroked path;
// any other path becomes a plain path icon.
SVGIcon pillIcon(const QString& path, double size, double lineWidth)
{
    if (path == areaPath || path == textPath) {
        SVGPiece symbol;
        symbol.symbol
            = path == areaPath ? QStringLiteral("rectangle.dashed") : QStringLiteral("text.viewfinder");
        SVGPiece stroke;
        stroke.d = path;
        stroke.stroke = true;
        return SVGIcon({ symbol, stroke }, 24, size, lineWidth);
    }
    return SVGIcon::path(path, 24, size, lineWidth);
}

// A selected title is heavier and so usually wider. Measuring and painting must pass the same
// flag, or the text no longer fits its pill.
QFont titleFont(bool selected)
{
    return Theme::nsUIFont(12, selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace ModePillsViewLocal

using namespace ModePillsViewLocal;

ModePillsView::ModePillsView(ChromeModel& model, QWidget* parent)
    : QWidget(parent)
    , model(model)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    // Without tracking, Qt reports moves only while a button is down, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    // Starts at the value that fits the current state, so a view made in the middle of a drag is
    // hidden from the start instead of fading out.
    fade = new ChromeFade(
        model.dragging() ? 0 : 1, [this] { update(); }, this);
    connect(&model, &ChromeModel::changed, this, [this] {
        updateGeometry();
        update();
    });
    // Only the opacity changes here; the widget keeps its size and place, so the layout does not
    // move during a drag.
    connect(&model, &ChromeModel::draggingChanged, this,
        [this](bool dragging) { fade->set(dragging ? 0 : 1, 120); });
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        updateGeometry();
        update();
    });
}

// The position in the returned list is what pillAt() hands back, so the order must depend on
// nothing but the model and the settings read here.
QList<ModePillsView::Pill> ModePillsView::pills(const ChromeModel& model)
{
    using P = ChromeModel::Pill;
    const OverlayPurpose& purpose = model.purpose();
    const bool window = model.windowMode();
    const QString space = QStringLiteral("Space");
    if (const auto mode = purpose.ocrMode()) {
        // Repeating the last area lights the text pill too, as it has no pill of its own. Window
        // mode overrides the stored mode, so only the window pill is lit then. The first pill,
        // which leads back to images, is never shown as selected.
        const bool textSelected = !window
            && (*mode == OCRCaptureMode::area || *mode == OCRCaptureMode::table
                || *mode == OCRCaptureMode::repeatLast);
        const QString ocrKey = KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("3"));
        const QString scrolling
            = Lang::pick(QStringLiteral("Scrolling text"), QStringLiteral("Lấy chữ trang cuộn"));
        return {
            { P::imageArea, {}, Lang::pick(QStringLiteral("Area"), QStringLiteral("Vùng")), false, {},
                Lang::pick(
                    QStringLiteral("Capture an image instead"), QStringLiteral("Chụp ảnh thay vì lấy chữ")) },
            { P::ocrText, textPath, Lang::pick(QStringLiteral("Text"), QStringLiteral("Lấy chữ")),
                textSelected, {},
                Lang::pick(QStringLiteral("Capture text  "), QStringLiteral("Lấy chữ  ")) + ocrKey },
            { P::window, {}, Lang::pick(QStringLiteral("Window text"), QStringLiteral("Lấy chữ cả cửa sổ")),
                window, space,
                Lang::pick(QStringLiteral("Window text  "), QStringLiteral("Lấy chữ cả cửa sổ  ")) + space },
            { P::scrolling, {}, scrolling, !window && *mode == OCRCaptureMode::scrolling, {}, scrolling },
            { P::ocrQR, {}, Lang::pick(QStringLiteral("Scan QR"), QStringLiteral("Quét QR")),
                !window && *mode == OCRCaptureMode::qr, {},
                Lang::pick(QStringLiteral("Scan QR / barcode"), QStringLiteral("Quét QR / mã vạch")) },
        };
    }
    const bool scrolling = purpose.isScrolling();
    // The floor of 1 applies to the texts: a stored 0 reads as "1s" in the title and 1 in the
    // tooltip.
    const QString seconds = QString::number(std::max<qint64>(1, AppSettings::shared().timerSeconds()));
    // Exactly one of area, window and scrolling is selected: window mode wins over scrolling, and
    // area is lit when neither holds. Fullscreen and timer are never lit.
    return {
        { P::area, areaPath, Lang::pick(QStringLiteral("Area"), QStringLiteral("Vùng")),
            !scrolling && !window, {},
            Lang::pick(QStringLiteral("Area  "), QStringLiteral("Vùng  ")) + hotkey(21, KeyCombo::command) },
        { P::window, {}, Lang::pick(QStringLiteral("Window"), QStringLiteral("Cửa sổ")), window, space,
            Lang::pick(QStringLiteral("Window  "), QStringLiteral("Cửa sổ  ")) + space },
        { P::fullscreen, {}, Lang::pick(QStringLiteral("Fullscreen"), QStringLiteral("Toàn màn hình")), false,
            {},
            Lang::pick(QStringLiteral("Fullscreen  "), QStringLiteral("Toàn màn hình  "))
                + hotkey(23, KeyCombo::command) },
        { P::scrolling, {}, Lang::pick(QStringLiteral("Scrolling"), QStringLiteral("Cuộn trang")),
            scrolling && !window, {},
            Lang::pick(QStringLiteral("Scrolling capture  "), QStringLiteral("Chụp cuộn  "))
                + hotkey(21, KeyCombo::command | KeyCombo::option) },
        { P::timer, {},
            Lang::pick(QStringLiteral("Timer "), QStringLiteral("Hẹn giờ ")) + seconds + QStringLiteral("s"),
            false, {},
            Lang::pick(QStringLiteral("Capture after ") + seconds + QStringLiteral(" seconds"),
                QStringLiteral("Chụp sau ") + seconds + QStringLiteral(" giây")) },
    };
}

// Adds up what paintEvent() lays out from left to right. With an icon, a title 40 wide and a key
// 30 wide: 12 + 40 + 12 for the title and margins, 20 for the icon and its gap, 6 + 30 + 10 for
// the chip, 130 in all. Rounding up keeps the pill edges on whole units.
double ModePillsView::pillWidth(const Pill& pill) const
{
    double width = 12 + QFontMetricsF(titleFont(pill.selected)).horizontalAdvance(pill.title) + 12;
    if (!pill.iconPath.isEmpty())
        width += 14 + 6;
    if (!pill.key.isEmpty())
        width += 6 + QFontMetricsF(Theme::nsMonoFont(10, QFont::Medium)).horizontalAdvance(pill.key) + 10;
    return std::ceil(width);
}

QList<QRectF> ModePillsView::pillRects() const
{
    QList<QRectF> rects;
    // A margin of 5 and gaps of 4: pills 60 and 80 wide start at 5 and 69, and the second ends at
    // 149, which makes the view 154 wide.
    double x = 5;
    for (const Pill& pill : pills(model)) {
        const double w = pillWidth(pill);
        rects.append(QRectF(x, 5, w, 30));
        x += w + 4;
    }
    return rects;
}

QSize ModePillsView::sizeHint() const
{
    const QList<QRectF> rects = pillRects();
    // QRectF::right() is left plus width, without the minus one of QRect, so adding the margin is
    // exact. An empty row would keep just its two margins.
    const double width = rects.isEmpty() ? 10 : rects.last().right() + 5;
    return QSize(static_cast<int>(std::ceil(width)), 40);
}

void ModePillsView::paintEvent(QPaintEvent*)
{
    // Nothing is painted once the row has faded out fully.
    if (fade->value() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(fade->value());
    OverlayPill::drawPanel(painter, rect(), 12);

    const bool text = model.purpose().isOCR();
    const QColor accent = text ? Theme::lime() : Theme::accent();
    const QList<Pill> all = pills(model);
    // Taken from the same model state within one paint, so the indexes of both lists agree.
    const QList<QRectF> rects = pillRects();
    for (int i = 0; i < all.size(); ++i) {
        const Pill& pill = all[i];
        const QRectF r = rects[i];
        const QColor foreground = pill.selected ? Theme::ink() : Theme::snow();
        if (pill.selected) {
            QPainterPath back;
            back.addRoundedRect(r, 8, 8);
            painter.fillPath(back, accent);
        }
        double x = r.left() + 12;
        if (!pill.iconPath.isEmpty()) {
            const SVGIcon icon = pillIcon(pill.iconPath, 14, pill.iconPath == textPath ? 2.2 : 2);
            icon.paint(painter, QRectF(x, r.center().y() - 7, 14, 14), foreground);
            x += 14 + 6;
        }
        const QFont font = titleFont(pill.selected);
        const QFontMetricsF metrics(font);
        OverlayPill::drawText(
            painter, QPointF(x, r.center().y() - metrics.height() / 2), pill.title, font, foreground);
        x += metrics.horizontalAdvance(pill.title);
        if (!pill.key.isEmpty()) {
            // Font and padding have to match those in pillWidth(), which reserved the room for
            // this chip.
            const QFont chipFont = Theme::nsMonoFont(10, QFont::Medium);
            const QFontMetricsF chipMetrics(chipFont);
            const QRectF chip(x + 6, r.center().y() - (chipMetrics.height() + 2) / 2,
                chipMetrics.horizontalAdvance(pill.key) + 10, chipMetrics.height() + 2);
            QPainterPath chipPath;
            chipPath.addRoundedRect(chip, 4, 4);
            painter.fillPath(chipPath, Theme::steel());
            OverlayPill::drawText(painter, chip.topLeft() + QPointF(5, 1), pill.key, chipFont, Theme::snow());
        }
    }
}

// The margins and the gaps between pills belong to no pill and give no value.
std::optional<int> ModePillsView::pillAt(const QPointF& point) const
{
    const QList<QRectF> rects = pillRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(point))
            return i;
    }
    return std::nullopt;
}

void ModePillsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The place of the release decides, so letting go over a gap or outside the row sends nothing.
    if (const auto index = pillAt(event->position())) {
        // Copied out by value, because the list is a temporary and the queued call runs after this
        // handler has returned. The model is the call's context object, so Qt drops the call if
        // the model is destroyed first.
        const ChromeModel::Pill sends = pills(model).at(*index).sends;
        // The action may end the session and recycle this view's window: run it afterwards.
        QMetaObject::invokeMethod(
            &model, [model = &model, sends] { model->onPill(sends); }, Qt::QueuedConnection);
    }
}

void ModePillsView::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(pillAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool ModePillsView::event(QEvent* event)
{
    // Handled here because each pill has its own text, while a widget's toolTip property holds
    // just one. Over a gap the last tip is hidden, and returning true keeps the default handling
    // from running as well.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto index = pillAt(help->pos()))
            QToolTip::showText(help->globalPos(), pills(model).at(*index).tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
