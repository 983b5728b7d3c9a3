/*
 * Computes the size and position of a panel from rectangles alone, keeping no state between calls.
 * The size comes first, from the text and the selection's width; place() then needs the finished
 * panel size to choose a corner. When the height changes later, resizedTop() works out a new top
 * from the anchor.
 */
#include "KivOCR/TextGrab/ResultPanelGeometry.h"

#include "KivOCR/OCRText.h"

#include <algorithm>

namespace ResultPanelGeometry {

PanelSize panelSize(const QString& previewMain, const std::optional<QRectF>& selection, const QRectF& visible)
{
    // Stays -1 when the text has no non-empty line, so the width test below fails.
    int longest = -1;
    for (const QString& line : previewMain.split(u'\n', Qt::SkipEmptyParts))
        longest = std::max(longest, OCRText::characterCount(line));
    double base = 600;
    if (selection && selection->width() > 0)
        base = std::clamp(selection->width(), 600.0, 820.0);
    // A 95-character line widens a base of 640 to 720, but leaves a base of 800 alone.
    if (longest > 90)
        base = std::max(base, 720.0);
    PanelSize size;
    size.width = std::min(base, visible.width() - 40);
    size.textMaxHeight = std::clamp(0.55 * visible.height(), 260.0, 560.0);
    return size;
}

QPointF place(const std::optional<QRectF>& selection, const QSizeF& panel, const QList<Screen>& screens,
    const QRectF& visibleUnderMouse)
{
    const double w = panel.width();
    const double h = panel.height();
    if (!selection || selection->width() <= 0) {
        const QRectF& v = visibleUnderMouse;
        return { v.right() - w - 20, v.bottom() - 20 - h };
    }
    const QRectF& s = *selection;
    QRectF v = visibleUnderMouse;
    for (const Screen& screen : screens)
        if (screen.frame.contains(s.center())) {
            // The selection's centre decides the screen; when no frame contains it, the area under
            // the mouse stays in use.
            v = screen.visible;
            break;
        }
    double x = s.right() - w;
    double top;
    if (s.bottom() + 8 + h <= v.bottom() - 8)
        top = s.bottom() + 8;
    else if (s.top() - 8 - h >= v.top() + 8)
        top = s.top() - 8 - h;
    else
        top = std::min(v.bottom() - 8, s.bottom() - 12) - h;
    // When the panel does not fit, the right margin and the top margin win: its title and its
    // close button stay on screen.
    x = std::max(x, v.left() + 8);
    x = std::min(x, v.right() - w - 8);
    top = std::min(top, v.bottom() - 8 - h);
    top = std::max(top, v.top() + 8);
    return { x, top };
}

double resizedTop(double anchorTop, double height, const std::optional<QRectF>& visible)
{
    // Starts from the anchor, so a panel that moved up comes back down as it shrinks. With the
    // anchor at 700, a height of 400 and a visible bottom of 1080, the top becomes 672.
    double top = anchorTop;
    if (visible && top + height > visible->bottom() - 8)
        top = visible->bottom() - 8 - height;
    return top;
}

} // namespace ResultPanelGeometry
