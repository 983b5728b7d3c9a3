#include "KivPlus/Kit/PlusTabs.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace PlusTabsLocal {

constexpr double inset = 3;
constexpr double gap = 2;
constexpr double cellHeight = 28;

QFont titleFont()
{
    return Theme::ui(12, Theme::Weight::semibold);
}

} // namespace PlusTabsLocal

PlusTabs::PlusTabs(QList<Option> options, const QVariant& selection, QWidget* parent)
    : PlusChoice(std::move(options), selection, parent)
{
    setFixedHeight(static_cast<int>(PlusTabsLocal::cellHeight + 2 * PlusTabsLocal::inset));
}

QRectF PlusTabs::cellRect(int index) const
{
    using namespace PlusTabsLocal;
    return shareOf(index, inset, width() - 2 * inset, gap, inset, cellHeight);
}

QSize PlusTabs::sizeHint() const
{
    using namespace PlusTabsLocal;
    const QFontMetricsF metrics(titleFont());
    double widest = 0;
    for (const Option& option : options())
        widest = std::max(widest, metrics.horizontalAdvance(option.title) + 16);
    const double width = 2 * inset + widest * double(options().size())
        + gap * double(std::max<qsizetype>(0, options().size() - 1));
    return { static_cast<int>(std::ceil(width)), static_cast<int>(cellHeight + 2 * inset) };
}

void PlusTabs::paintEvent(QPaintEvent*)
{
    using namespace PlusTabsLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(track, Ed::background().resolve(this));
    painter.setFont(titleFont());
    const QFontMetricsF metrics(titleFont());
    for (int i = 0; i < options().size(); ++i) {
        const QRectF cell = cellRect(i);
        const bool chosen = isSelected(i);
        if (chosen) {
            QPainterPath fill;
            fill.addRoundedRect(cell, 7, 7);
            painter.fillPath(fill, Ed::line().resolve(this));
        }
        painter.setPen(chosen ? Ed::text().resolve(this) : Ed::textMuted().resolve(this));
        painter.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine,
            metrics.elidedText(options().at(i).title, Qt::ElideRight, cell.width() - 4));
    }
}
