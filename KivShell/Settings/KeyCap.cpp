/*
 * Sizes and paints a button that looks like a keyboard key. The setters store the text and two
 * flags and ask for a repaint only when something changed. sizeHint() and paintEvent() share one
 * font and one set of insets, so a change to these reaches both the space asked for and the
 * drawing. The theme is looked up at each paint and passed to colors(), which needs no widget.
 */
#include "KivShell/Settings/KeyCap.h"

#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace KeyCapLocal {

QFont capFont()
{
    return Theme::nsMonoFont(12, Theme::Weight::medium);
}

// Text inset inside the face, and the rim around it.
constexpr double padX = 10, padTop = 4, padBottom = 3;
constexpr double rim = 1, rimBottom = 2;

} // namespace KeyCapLocal

KeyCap::KeyCap(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , capText(text)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicking a key leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void KeyCap::setText(const QString& text)
{
    if (text == capText)
        return;
    capText = text;
    setAccessibleName(text);
    // The size policy is fixed, so the layout has to ask for the size hint again; a repaint alone
    // would draw a longer text in the old width.
    updateGeometry();
    update();
}

void KeyCap::setHighlighted(bool on)
{
    if (on != highlighted) {
        highlighted = on;
        update();
    }
}

void KeyCap::setWarning(bool on)
{
    if (on != warning) {
        warning = on;
        update();
    }
}

KeyCap::Colors KeyCap::colors(bool highlighted, bool warning, bool dark)
{
    Colors result;
    result.text = SettingsPalette::snowInk(dark);
    if (warning) {
        result.face = Theme::sun();
        result.face.setAlphaF(0.25);
        result.rim = Theme::sun();
    } else {
        result.face = SettingsPalette::navyWhite(dark);
        result.rim = highlighted ? Theme::accent() : SettingsPalette::steelCloud(dark);
    }
    return result;
}

QSize KeyCap::sizeHint() const
{
    using namespace KeyCapLocal;
    const QFontMetricsF metrics(capFont());
    // A text 30 wide asks for 30 + 20 + 2 = 52. Fractions are rounded up below, so the text is not
    // cut.
    const double width = metrics.horizontalAdvance(capText) + 2 * padX + 2 * rim;
    const double height = metrics.height() + padTop + padBottom + rim + rimBottom;
    return { static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)) };
}

void KeyCap::paintEvent(QPaintEvent*)
{
    using namespace KeyCapLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colors palette = colors(highlighted, warning, Appearance::isDark(this));
    const QRectF outer = QRectF(rect());
    // In a key of 52 by 25 the face is 50 by 22.
    const QRectF face = outer.adjusted(rim, rim, -rim, -rimBottom);
    QPainterPath facePath;
    facePath.addRoundedRect(face, 5, 5);
    QPainterPath rimPath;
    rimPath.addRoundedRect(outer, 6, 6);
    // The rim is a ring: a translucent face shows the page through it, not the rim.
    painter.fillPath(rimPath.subtracted(facePath), palette.rim);
    painter.fillPath(facePath, palette.face);
    painter.setFont(capFont());
    painter.setPen(palette.text);
    painter.drawText(face.adjusted(padX, padTop, -padX, -padBottom), Qt::AlignCenter, capText);
}
