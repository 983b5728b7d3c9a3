#include "KivPlus/Kit/PlusSegment.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KitText.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace PlusSegmentLocal {

constexpr double textInset = 4;

QFont titleFont(double scale)
{
    return Theme::ui(12 * scale, Theme::Weight::medium);
}

} // namespace PlusSegmentLocal

PlusSegment::PlusSegment(QList<Option> options, const QVariant& selection, double spacing, QWidget* parent)
    : PlusChoice(std::move(options), selection, parent)
    , spacing(spacing)
{
    setFixedHeight(static_cast<int>(cellHeight));
}

QRectF PlusSegment::cellRect(int index) const
{
    return shareOf(index, 0, width(), spacing, 0, cellHeight);
}

QSize PlusSegment::sizeHint() const
{
    const QFontMetricsF metrics(PlusSegmentLocal::titleFont(1));
    double widest = 0;
    for (const Option& option : options())
        widest
            = std::max(widest, metrics.horizontalAdvance(option.title) + 2 * PlusSegmentLocal::textInset + 8);
    const double count = double(options().size());
    return { static_cast<int>(std::ceil(widest * count + spacing * std::max(0.0, count - 1))),
        static_cast<int>(cellHeight) };
}

QSize PlusSegment::minimumSizeHint() const
{
    return { static_cast<int>(options().size()) * 24, static_cast<int>(cellHeight) };
}

PlusSegment::TitleLayout PlusSegment::layoutTitle(const QString& title, double width, double height)
{
    using PlusSegmentLocal::titleFont;
    const double room = std::max(1.0, width - 2 * PlusSegmentLocal::textInset);
    // Whole size on one line, then two lines, then smaller sizes on up to two lines.
    for (const double scale : { 1.0, 0.95, 0.9, 0.85 }) {
        const QFont font = titleFont(scale);
        const KitText text(title, font, room, 0);
        const qsizetype lines = text.lines().size();
        if (lines <= 2 && text.size().width() <= room + 0.01
            && (lines == 1 || text.size().height() <= height))
            return { font, text.lines(), scale };
    }
    const QFont font = titleFont(0.85);
    const KitText cut(title, font, room, 2);
    return { font, cut.lines(), 0.85 };
}

void PlusSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath row;
    row.addRoundedRect(whole, 8, 8);
    painter.save();
    painter.setClipPath(row);
    const QColor text = Ed::text().resolve(this);
    for (int i = 0; i < options().size(); ++i) {
        const QRectF cell = cellRect(i);
        if (isSelected(i))
            painter.fillRect(cell, Ed::line().resolve(this));
        const TitleLayout layout = layoutTitle(options().at(i).title, cell.width(), cell.height());
        const QFontMetricsF metrics(layout.font);
        painter.setFont(layout.font);
        painter.setPen(text);
        const double lineHeight = metrics.height();
        double y = cell.center().y() - lineHeight * double(layout.lines.size()) / 2;
        for (const QString& line : layout.lines) {
            painter.drawText(
                QRectF(cell.left(), y, cell.width(), lineHeight), Qt::AlignCenter | Qt::TextSingleLine, line);
            y += lineHeight;
        }
    }
    painter.restore();
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(row);
}
