/*
 * Draws an upper-cased heading followed by a rule that fills the rest of the width. The size hint
 * and the painting measure the title with the same font, letter spacing included, so both have to
 * keep using headingFont.
 */
#include "KivShell/Settings/SettingsSection.h"

#include "KivKit/UI/Appearance.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace SettingsSectionLocal {

QFont headingFont()
{
    QFont font = Theme::nsUIFont(11, Theme::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

} // namespace SettingsSectionLocal

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , shown(title.toUpper())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(shown);
}

QSize SettingsSection::sizeHint() const
{
    const QFontMetricsF metrics(SettingsSectionLocal::headingFont());
    // The extra 40 covers the gap of 10 and a rule of 30: a title 80 wide asks for 120, and its
    // rule runs from 90 to 120.
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(shown))) + 40,
        static_cast<int>(std::ceil(metrics.height())) };
}

void SettingsSection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Appearance::isDark(this);
    const QFont font = SettingsSectionLocal::headingFont();
    painter.setFont(font);
    painter.setPen(SettingsPalette::fogSlate(dark));
    const double textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(shown));
    painter.drawText(QRectF(0, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    const double ruleX = textWidth + 10;
    // When the widget is no wider than the title and the gap, no room is left and the rule is
    // dropped.
    if (ruleX < width())
        painter.fillRect(
            QRectF(ruleX, std::floor(height() / 2.0), width() - ruleX, 1), SettingsPalette::steelCloud(dark));
}
