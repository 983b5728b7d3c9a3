/*
 * Draws the whole button itself instead of using the platform style, and takes its width from the
 * title. The fixed size policy makes layouts keep to that size hint.
 */
#include "KivShell/Settings/SettingsButton.h"

#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

SettingsButton::SettingsButton(const QString& title, QWidget* parent)
    : QPushButton(title, parent)
{
    setFont(Theme::nsUIFont(12, Theme::Weight::medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsButton::sizeHint() const
{
    // The 24 leaves 12 on each side of the title. Rounding up avoids cutting it: a width of 41.3
    // gives 65.3, so 66.
    return { static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()) + 24)), 30 };
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    // Set before any drawing, so panel and title fade together.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QColor fill = dark ? Theme::navy() : (isDown() ? Theme::mist() : QColor(Qt::white));
    SettingsPalette::paintPanel(painter, QRectF(rect()), 8, fill, SettingsPalette::steelCloud(dark));
    painter.setPen(SettingsPalette::snowInk(dark));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
