// What the view paints over the frozen image, decoration by decoration, each only where the dirty
// area reaches.
#include "KivCapture/OverlayGeometry.h"
#include "KivCapture/OverlaySession.h"
#include "KivCapture/OverlayView/OverlayLabels.h"
#include "KivCapture/OverlayView/OverlayPill.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/PaintBands.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/Theme.h"
#include "Platform/Numbers.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace OverlayViewDrawingLocal {

// Replaces the colour's alpha, on a scale of 0 to 1, rather than multiplying it.
QColor withAlpha(const QColor& color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

// A label above the selection's top-left corner, `gap` points up; inside it when the screen's top is
// too near; kept 4 points inside the view sideways.
QPointF labelOrigin(const QRectF& s, const QSizeF& size, double gap, double viewWidth)
{
    double x = s.left();
    double y = s.top() - size.height() - gap;
    // With a label 26 high and a gap of 7, a selection at y = 100 puts it at 67. At y = 30 it
    // would land at -3, so it goes inside, at y = 36 and 6 points in from the left.
    if (y < 4) {
        x = s.left() + 6;
        y = s.top() + 6;
    }
    x = std::max(x, 4.0);
    x = std::min(viewWidth - size.width() - 4, x);
    return QPointF(x, y);
}

// Drawn on a grid of 24 units, which drawTextChips scales down to 13 points.
const QString textIconPath
    = QStringLiteral("M3 8V4Q3 3 4 3H8 M16 21H20Q21 21 21 20V16 M7 8H17 M7 12H15 M7 16H17");

} // namespace OverlayViewDrawingLocal

using namespace OverlayViewDrawingLocal;

// Paints from the bottom up: dimming, window highlight, pending selections, the current selection,
// snap label, crosshair, loupe and flash. Later steps cover earlier ones, so the order decides
// what stays readable where they overlap.
void OverlayView::paintEvent(QPaintEvent* event)
{
    OverlaySession& s = owner;
    // Guards the targets[screenIndex] lookup below.
    if (!s.isValidScreen(screenIndex))
        return;
    QPainter painter(this);
    if (!painter.isActive())
        return;
    if (screenIndex == s.pointerIndex)
        s.noteFirstDraw();
    const QRectF dirty = event->rect();
    const ScreenTarget& target = s.targets[screenIndex];
    const QSizeF bounds = size();
    const bool text = s.currentPurpose.isOCR();

    // Set only when the current selection is on this screen. The other screens' views see none,
    // and use that to decide about dimming and the crosshair.
    std::optional<QRectF> own;
    if (s.selIndex == screenIndex && s.sel)
        own = s.sel;
    QList<QRectF> pendingRects;
    for (const auto& [index, rect] : s.pending) {
        if (index == screenIndex)
            pendingRects.append(rect);
    }
    std::optional<QRectF> hover;
    if (s.hoverWindow) {
        // Window frames are in global coordinates, so the screen's origin is subtracted and the
        // rest cut to the view. A window from 1800 to 2200 on a screen starting at 1920 spans -120
        // to 280 and is kept as 0 to 280.
        hover = OverlayGeometry::intersect(
            s.hoverWindow->frame.translated(-target.cgFrame.topLeft()), QRectF(QPointF(0, 0), bounds));
    }
    QList<QRectF> holes = pendingRects;
    // A selection without area cuts no hole, so a mere press does not dim the screen.
    if (own && own->width() > 0 && own->height() > 0)
        holes.append(*own);
    if (s.windowMode && hover)
        holes.append(*hover);
    // Window mode dims even with no window under the pointer. Otherwise the screen stays clear
    // until something is selected.
    const bool dimmed = s.windowMode || !holes.isEmpty();

    // lastDimOn is empty before the first paint, so that one counts as a change. It is updated
    // before the full repaint is queued, so that repaint does not queue another.
    if (!lastDimOn || *lastDimOn != dimmed) {
        lastDimOn = dimmed;
        if (dirty != QRectF(rect())) {
            // A partial redraw must not leave the screen half dimmed.
            QPointer<OverlayView> weak(this);
            // The update is queued because asking for a repaint from inside a paint event can
            // loop. The weak pointer covers a view deleted in the meantime.
            QTimer::singleShot(0, this, [weak] {
                if (weak)
                    weak->update();
            });
        }
    }

    if (dimmed) {
        // Band by band over the repainted region: each band's holes are cut to it, so the band
        // alone decides every pixel inside it.
        const QColor dim = withAlpha(Theme::nsNight(), text ? 0.35 : 0.3);
        PaintBands::forEach(painter, event->region(), [&](const QRect& band) {
            QPainterPath path;
            // With the odd-even rule, a point in the band alone is enclosed once and filled, while
            // a point also inside a hole is enclosed twice and left clear.
            path.setFillRule(Qt::OddEvenFill);
            path.addRect(band);
            for (const QRectF& hole : holes) {
                // Any part of a hole beyond the band would be enclosed once and so painted. For a
                // band from y = 0 to 100, a hole from 50 to 200 is cut to 50 to 100.
                const QRectF inside = hole.intersected(band);
                if (!inside.isEmpty())
                    path.addRect(inside);
            }
            painter.fillPath(path, dim);
        });
    }

    // Outside window mode the outline shows on the pointer's screen only. In window mode each
    // screen the window reaches shows its part.
    if (s.hoverWindow && hover && hover->width() > 0 && hover->height() > 0
        && (screenIndex == s.pointerIndex || s.windowMode)) {
        if (hover->adjusted(-8, -8, 8, 8).intersects(dirty))
            drawWindowHighlight(painter, s.windowMode, *hover);
    }

    for (int n = 0; n < pendingRects.size(); ++n) {
        const QRectF& r = pendingRects[n];
        // The test area is larger than the rectangle because the border of a tiny one is drawn
        // outside it. Without the margin, a partial repaint could erase decoration and not restore
        // it.
        if (!r.adjusted(-8, -36, 8, 36).intersects(dirty))
            continue;
        drawSelectionBorder(painter, r, text);
        drawLabelPill(painter, QString::number(n + 1), r.topLeft() + QPointF(4, 4));
    }

    // One side is enough here, unlike for the hole above: a drag of 40 × 0 shows an outline before
    // it has any area.
    if (own && (own->width() > 0 || own->height() > 0)
        && s.selectionArea(own, screenIndex).intersects(dirty)) {
        if (text) {
            // The recognised lines go first, so that the border and chips stay on top of them.
            drawLiveTextLines(painter, *own);
            drawSelectionBorder(painter, *own, true);
            drawTextChips(painter, *own);
        } else {
            drawSelectionBorder(painter, *own, false);
            drawThirdsGrid(painter, *own);
            drawHandles(painter, *own);
            drawSizeReadout(painter, *own);
        }
    }

    // Shown only while a drag is in progress, on the screen that holds the selection.
    if (s.snapLabelAt && s.selIndex == screenIndex && s.drag.kind != OverlaySession::DragKind::none
        && OverlayGeometry::snapLabelArea(*s.snapLabelAt, bounds).intersects(dirty))
        drawSnapLabel(painter, s.snapToWindow, *s.snapLabelAt);

    // The crosshair helps to pick a starting point, so it goes away once there is a selection, a
    // drag or window mode.
    if (screenIndex == s.pointerIndex && !own && !s.windowMode
        && s.drag.kind == OverlaySession::DragKind::none)
        drawCrosshair(painter, s.pointerLocal(), dirty);

    // The loupe magnifies the frozen image, so the image must be present before it is
    // dereferenced.
    if (screenIndex == s.pointerIndex && s.loupeVisible() && target.frozen
        && s.loupeArea(s.zoomHeld, screenIndex, s.pointerLocal()).intersects(dirty))
        drawLoupe(painter, *target.frozen, s.pointerLocal());

    if (s.flash && s.flash->index == screenIndex) {
        // The message is wanted 16 points right of and 34 above its anchor, and OverlayPill keeps
        // it in view: an anchor at y = 20 asks for -14 and gets 4.
        OverlayPill::draw(painter, s.flash->text, Theme::nsMonoFont(12, QFont::Medium), Theme::nsSnow(),
            Theme::nsNight(), 7, s.flash->at + QPointF(16, -34), bounds);
    }
}

void OverlayView::drawSelectionBorder(QPainter& painter, const QRectF& r, bool text) const
{
    const QColor accent = text ? Theme::nsLime() : Theme::nsBlue();
    painter.setBrush(Qt::NoBrush);
    if (r.width() >= 3 && r.height() >= 3) {
        painter.setPen(QPen(accent, 1.5));
        // Inset by half the pen width, the 1.5-point stroke runs along the inside of the
        // selection's edge.
        painter.drawRect(r.adjusted(0.75, 0.75, -0.75, -0.75));
        if (r.width() > 6 && r.height() > 6) {
            painter.setPen(QPen(text ? withAlpha(Theme::nsNight(), 0.5) : withAlpha(Qt::white, 0.6), 1));
            // This contrast line covers 1.5 to 2.5 points from the edge, directly inside the
            // accent line, so the border shows on backgrounds close to the accent colour. Small
            // selections go without it to keep their middle visible.
            painter.drawRect(r.adjusted(2, 2, -2, -2));
        }
        return;
    }
    painter.setPen(QPen(accent, 1.5));
    // Below 3 points on either side, an inner border would cover the selection, so the stroke goes
    // around it instead.
    painter.drawRect(r.adjusted(-0.75, -0.75, 0.75, 0.75));
}

void OverlayView::drawThirdsGrid(QPainter& painter, const QRectF& r) const
{
    // In a small selection the grid would hide more than it helps.
    if (r.width() <= 30 || r.height() <= 30)
        return;
    const QColor color = withAlpha(Theme::nsBlue(), 0.35);
    // A selection from x = 100 with width 300 gets its vertical lines at 200 and 300.
    PaintBands::fillRect(painter, QRectF(r.left() + r.width() / 3, r.top(), 1, r.height()), color);
    PaintBands::fillRect(painter, QRectF(r.left() + 2 * r.width() / 3, r.top(), 1, r.height()), color);
    painter.fillRect(QRectF(r.left(), r.top() + r.height() / 3, r.width(), 1), color);
    painter.fillRect(QRectF(r.left(), r.top() + 2 * r.height() / 3, r.width(), 1), color);
}

void OverlayView::drawHandles(QPainter& painter, const QRectF& r) const
{
    // Saved so that antialiasing does not carry over to what is painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QPointF& p : OverlayGeometry::handles(r)) {
        const QRectF dot(p.x() - 6.5, p.y() - 6.5, 13, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::nsBlue(), 1.5));
        // The ring is inset by half its pen width, so it stays within the white disc of 13 points.
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.restore();
}

void OverlayView::drawLabelPill(QPainter& painter, const QString& text, const QPointF& at) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    OverlayPill::draw(painter, text, Theme::nsFont(Theme::TextStyle::captionSemibold), Theme::nsInk(),
        Theme::nsLime(), 5, at, size());
    painter.restore();
}

// Lays the runs out itself because they differ in colour and OverlayPill::draw takes one colour
// for the whole text. The padding, 9 × 5, is the same as the pill's.
void OverlayView::drawSizeReadout(QPainter& painter, const QRectF& s) const
{
    const QFont font = Theme::nsMonoFont(12, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QList<OverlayLabels::Run> runs = OverlayLabels::sizeReadout(s, owner.pixelsPerPoint(screenIndex));
    // Used for both measuring and placing, so the box always fits its runs. Runs of 60, a spacer
    // and 40 add up to 108, make a box 126 wide and start at 9, 69 and 77 from its left.
    const auto advance = [&](const OverlayLabels::Run& run) {
        return run.spacer ? 8.0 : metrics.horizontalAdvance(run.text);
    };
    double lineWidth = 0;
    for (const OverlayLabels::Run& run : runs)
        lineWidth += advance(run);
    const QSizeF box(std::ceil(lineWidth) + 18, std::ceil(metrics.height()) + 10);
    const QPointF origin = OverlayViewDrawingLocal::labelOrigin(s, box, 7, width());
    const double x = origin.x(), y = origin.y();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(QPointF(x, y), box), 7, 7);
    painter.fillPath(ground, Theme::nsNight());
    double at = x + 9;
    for (const OverlayLabels::Run& run : runs) {
        OverlayPill::drawText(
            painter, QPointF(at, y + 5), run.text, font, run.muted ? Theme::nsFog() : Theme::nsSnow());
        at += advance(run);
    }
    painter.restore();
}

void OverlayView::drawLiveTextLines(QPainter& painter, const QRectF& s) const
{
    // The session holds live lines for one screen at a time, so other views must not draw them.
    if (owner.liveIndex != screenIndex || owner.liveLines.isEmpty())
        return;
    const double f = owner.pixelsPerPoint(screenIndex);
    painter.save();
    // Lines are placed relative to liveRect, which need not equal the selection being drawn, so
    // whatever falls outside the selection is clipped.
    painter.setClipRect(s);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const RecognizedLine& line : owner.liveLines) {
        // Line rectangles are in pixels and are divided by the scale, then widened by 2 points at
        // each side and 1 above and below. At scale 2, with liveRect at 100, a line at x = 40 with
        // width 200 becomes 118 to 222.
        const QRectF highlight(owner.liveRect.left() + line.rect.x() / f - 2,
            owner.liveRect.top() + line.rect.y() / f - 1, line.rect.width() / f + 4,
            line.rect.height() / f + 2);
        QPainterPath path;
        path.addRoundedRect(highlight, 3, 3);
        painter.fillPath(path, withAlpha(Theme::nsLime(), 0.28));
        painter.fillRect(
            QRectF(highlight.left(), highlight.bottom() - 1.5, highlight.width(), 1.5), Theme::nsLime());
    }
    painter.restore();
}

void OverlayView::drawTextChips(QPainter& painter, const QRectF& s) const
{
    const std::optional<OCRCaptureMode> mode = owner.currentPurpose.ocrMode();
    QString title;
    if (mode == OCRCaptureMode::scrolling)
        title = Lang::pick(QStringLiteral("Scrolling text"), QStringLiteral("Lấy chữ trang cuộn"));
    else if (mode == OCRCaptureMode::qr)
        title = Lang::pick(QStringLiteral("Scan QR"), QStringLiteral("Quét QR"));
    else {
        // Reached for plain text capture and also when the purpose has no mode.
        const QString keys = KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("3"));
        title = Lang::pick(QStringLiteral("Capture text · "), QStringLiteral("Chụp lấy chữ · ")) + keys;
    }
    const QFont font = Theme::nsFont(Theme::TextStyle::bodySemibold);
    const QFontMetricsF metrics(font);
    // The 37 points are 9 before the icon, 13 for it, 6 between icon and text, and 9 after the
    // text. The text offset of 28 below is the first three together.
    const QSizeF size(std::ceil(metrics.horizontalAdvance(title)) + 37, std::ceil(metrics.height()) + 10);
    const QRectF chip(OverlayViewDrawingLocal::labelOrigin(s, size, 8, width()), size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath ground;
    ground.addRoundedRect(chip, 7, 7);
    painter.fillPath(ground, Theme::nsNight());
    painter.save();
    painter.translate(chip.left() + 9, chip.center().y() - 6.5);
    // The scale applies to the pen too: its width of 2.2 comes out at about 1.2 points.
    painter.scale(13.0 / 24.0, 13.0 / 24.0);
    QPen pen(Theme::nsLime(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(SVGPath::painterPath(textIconPath));
    // Ends the icon's shift and scale, which would otherwise apply to the title as well.
    painter.restore();
    OverlayPill::drawText(painter, chip.topLeft() + QPointF(28, 5), title, font, Theme::nsLime());

    // A reading that belongs to another screen counts as no lines here.
    const int lines = owner.liveIndex == screenIndex ? static_cast<int>(owner.liveLines.size()) : 0;
    const QString info
        = OverlayLabels::textInfo(s, owner.pixelsPerPoint(screenIndex), lines, owner.ocrLanguageTag());
    // `size` is the chip's size in this method, so the view's own needs this->size().
    OverlayPill::draw(painter, info, Theme::nsMonoFont(12, QFont::Medium), Theme::nsSnow(), Theme::nsNight(),
        7, QPointF(chip.right() + 6, chip.top()), this->size());
    // The table label sits inside the selection's lower left corner and depends on a live reading
    // for this screen.
    if (owner.tableLabel && owner.liveIndex == screenIndex) {
        OverlayPill::draw(painter, *owner.tableLabel, Theme::nsFont(Theme::TextStyle::captionSemibold),
            Theme::nsInk(), Theme::nsLime(), 5, QPointF(s.left() + 6, s.bottom() - 26), this->size());
    }
    painter.restore();
}

void OverlayView::drawSnapLabel(QPainter& painter, bool toWindow, const QPointF& p) const
{
    const QString text = toWindow
        ? Lang::pick(QStringLiteral("Snap to window edge"), QStringLiteral("Hít cạnh cửa sổ"))
        : Lang::pick(QStringLiteral("Snap to edge"), QStringLiteral("Hít cạnh"));
    const QFont font = Theme::nsFont(Theme::TextStyle::captionSemibold);
    const QFontMetricsF metrics(font);
    // Padding is 8 × 4 here, tighter than OverlayPill's, so the box is measured and clamped in
    // place.
    const QSizeF box(std::ceil(metrics.horizontalAdvance(text)) + 16, std::ceil(metrics.height()) + 8);
    // With a box 100 wide in a view of 800, a point at x = 790 asks for 798 and gets 696.
    double x = std::min(std::max(p.x() + 8, 4.0), width() - box.width() - 4);
    double y = std::min(std::max(p.y() - 10, 4.0), height() - box.height() - 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(QPointF(x, y), box), 6, 6);
    painter.fillPath(ground, Theme::nsSun());
    OverlayPill::drawText(painter, QPointF(x + 8, y + 4), text, font, Theme::nsInk());
    painter.restore();
}

void OverlayView::drawCrosshair(QPainter& painter, const QPointF& p, const QRectF& dirty) const
{
    const QColor color = withAlpha(Qt::white, 0.35);
    // Rounding down puts the line on the whole point that contains the pointer. Each line is
    // tested separately, so a repaint near one need not draw the other.
    const QRectF horizontal(0, std::floor(p.y()), width(), 1);
    if (horizontal.adjusted(0, -1, 0, 1).intersects(dirty))
        painter.fillRect(horizontal, color);
    const QRectF vertical(std::floor(p.x()), 0, 1, height());
    if (vertical.adjusted(-1, 0, 1, 0).intersects(dirty))
        painter.fillRect(vertical, color);
}

// Outside window mode this draws a thin outline and stops. In window mode it adds a tint, a
// thicker border, the window's name with its size, and a hint below. paintEvent calls it only with
// a hoverWindow set, which the dereference below relies on.
void OverlayView::drawWindowHighlight(QPainter& painter, bool windowMode, const QRectF& r) const
{
    const QColor accent = owner.currentPurpose.isOCR() ? Theme::nsLime() : Theme::nsBlue();
    painter.save();
    if (windowMode)
        painter.fillRect(r, withAlpha(accent, 0.12));
    const double line = windowMode ? 3 : 1.5;
    painter.setPen(QPen(windowMode ? accent : withAlpha(accent, 0.7), line));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    if (!windowMode) {
        // The early return needs its own restore to match the save above.
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const WindowInfo& w = *owner.hoverWindow;
    QStringList names;
    if (w.owner && !w.owner->isEmpty())
        names << *w.owner;
    if (w.title && !w.title->isEmpty())
        names << *w.title;
    // Owner and title are joined when both are known. With neither, a general word stands in, so
    // the size is never shown alone.
    QString title = names.isEmpty() ? Lang::pick(QStringLiteral("Window"), QStringLiteral("Cửa sổ"))
                                    : names.join(QStringLiteral(" — "));
    // The size comes from the window's full frame, not from `r`, so a window partly off the screen
    // still shows its whole size. Fractions are cut off: 800.9 shows as 800.
    title += QStringLiteral("  ·  ") + QString::number(static_cast<long long>(w.frame.width()))
        + QStringLiteral(" × ") + QString::number(static_cast<long long>(w.frame.height()));
    const QFont titleFont = Theme::nsFont(Theme::TextStyle::bodySemibold);
    const QFontMetricsF titleMetrics(titleFont);
    // Must use the same padding as OverlayPill::place, or the title would no longer be centred.
    const QSizeF titleSize(
        std::ceil(titleMetrics.horizontalAdvance(title)) + 18, std::ceil(titleMetrics.height()) + 10);
    OverlayPill::draw(painter, title, titleFont, Theme::nsSnow(), Theme::nsNight(), 7,
        r.center() - QPointF(titleSize.width() / 2, titleSize.height() / 2), size());
    // The last character is dropped because no key follows the modifier: a text of "Alt+" would
    // leave "Alt".
    const QString alt = KeyCombo::shortcutText(Qt::AltModifier, QString()).chopped(1);
    const QString hint
        = Lang::pick(QStringLiteral("Click to capture  ·  ") + alt + QStringLiteral(" toggles shadow"),
            QStringLiteral("Bấm để chụp  ·  ") + alt + QStringLiteral(" đổi bóng đổ"));
    const QFont hintFont = Theme::nsFont(Theme::TextStyle::caption);
    const double hintWidth = std::ceil(QFontMetricsF(hintFont).horizontalAdvance(hint)) + 18;
    // The hint starts 6 points below the title: with the centre at y = 300 and a title 28 high,
    // that is 320.
    OverlayPill::draw(painter, hint, hintFont, Theme::nsFog(), Theme::nsNight(), 7,
        QPointF(r.center().x() - hintWidth / 2, r.center().y() + titleSize.height() / 2 + 6), size());
    painter.restore();
}
