#include "KivKit/UI/KivStyle.h"

#include "KivKit/UI/SchemePalette.h"
#include "KivKit/UI/Theme.h"

#include <QStyleOption>

namespace KivStyleLocal {

// The palette an indicator is drawn with in dark: a window colour light enough that the edge the
// style darkens from it stands out from the dark fill. The fill and the mark keep their colours.
QPalette indicatorPalette(const QPalette& palette)
{
    QPalette lighter = palette;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        lighter.setColor(group, QPalette::Window, Theme::fog());
    return lighter;
}

} // namespace KivStyleLocal

KivStyle::KivStyle(QStyle* base)
    : QProxyStyle(base)
{ }

void KivStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    using KivStyleLocal::indicatorPalette;
    const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton
        || element == PE_IndicatorItemViewItemCheck;
    if (!indicator || !option || !SchemePalette::isDark(option->palette)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Only the palette of this one drawing changes; the widget's own stays as it is.
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        QStyleOptionButton copy(*button);
        copy.palette = indicatorPalette(copy.palette);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        return;
    }
    if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
        QStyleOptionViewItem copy(*item);
        copy.palette = indicatorPalette(copy.palette);
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        return;
    }
    QStyleOption copy(*option);
    copy.palette = indicatorPalette(copy.palette);
    QProxyStyle::drawPrimitive(element, &copy, painter, widget);
}
