/*
 * Paints a line-coloured rectangle between two unpainted side margins; the factories loosen a 1 by
 * 1 rule along one axis.
 */
#include "KivEditor/EditorChrome/ChromeRule.h"

#include <QPainter>

ChromeRule::ChromeRule(int width, int height, int sideMargin, QWidget* parent)
    : QWidget(parent)
    , margin(sideMargin)
{
    // A width of 1 with a margin of 8 makes a widget 17 wide, painted only in its middle column.
    setFixedSize(width + 2 * sideMargin, height);
    // Opaque painting promises that the whole rectangle is covered, which holds only without
    // margins.
    setAttribute(Qt::WA_OpaquePaintEvent, sideMargin == 0);
}

ChromeRule* ChromeRule::horizontal(QWidget* parent)
{
    auto* rule = new ChromeRule(1, 1, 0, parent);
    // The constructor fixed both dimensions; the width limits are lifted again so that a layout
    // can stretch the rule.
    rule->setMinimumWidth(0);
    rule->setMaximumWidth(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return rule;
}

ChromeRule* ChromeRule::vertical(QWidget* parent)
{
    auto* rule = new ChromeRule(1, 1, 0, parent);
    rule->setMinimumHeight(0);
    rule->setMaximumHeight(QWIDGETSIZE_MAX);
    rule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return rule;
}

void ChromeRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect().adjusted(margin, 0, -margin, 0), Ed::line().resolve(this));
}
