/*
 * Paints a small receipt from one fixed table of rows and also hands out those rows as plain text.
 * Everything starts from rows(): sizeHint() adds up the row heights, paintEvent() walks down the
 * same heights and gaps, and lines() joins the two sides of each text row. Because of this the
 * text that is returned matches what is drawn, and a change to the shared spacing constants moves
 * size and drawing together.
 */
#include "KivShell/Onboarding/OCRSampleCard.h"

#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace OCRSampleCardLocal {

// With rule set the row is a dividing line and its other fields are ignored. Otherwise left and
// right are drawn at opposite ends of the same line.
struct Row {
    bool rule = false;
    QString left;
    QFont leftFont;
    QString right;
    QFont rightFont;
    bool accentLeft = false;
    bool mutedRight = false;
};

QList<Row> rows()
{
    const QFont monoBold = Theme::nsMonoFont(12, Theme::Weight::bold);
    const QFont monoMedium = Theme::nsMonoFont(12, Theme::Weight::medium);
    const QFont item = Theme::nsUIFont(14, Theme::Weight::semibold);
    const QFont price = Theme::nsMonoFont(13, Theme::Weight::semibold);
    return {
        { false, QStringLiteral("KIV COFFEE · ORDER #402"), monoBold, QStringLiteral("14:35 · Table 07"),
            monoMedium, true, true },
        { true, {}, {}, {}, {}, false, false },
        { false, QStringLiteral("Cà phê sữa đá × 2"), item, QStringLiteral("68.000₫"), price, false, false },
        { false, QStringLiteral("Bánh mì giòn × 1"), item, QStringLiteral("45.000₫"), price, false, false },
        { true, {}, {}, {}, {}, false, false },
        { false, QStringLiteral("Total: 113.000₫"), Theme::nsUIFont(13, Theme::Weight::bold),
            QStringLiteral("Wi-Fi: pemrid4817"), monoMedium, false, true },
    };
}

// Takes the taller of the two fonts, rounded up, so both sides fit and can be centred on one line.
double rowHeight(const Row& row)
{
    if (row.rule)
        return 1;
    return std::ceil(std::max(QFontMetricsF(row.leftFont).height(), QFontMetricsF(row.rightFont).height()));
}

constexpr double spacing = 10;
constexpr double padX = 18;
constexpr double padY = 14;
// Margin around the card that the shadow is painted into, as a widget can't paint outside its own
// rectangle.
constexpr double shadowRoom = 8;

} // namespace OCRSampleCardLocal

OCRSampleCard::OCRSampleCard(
    const QColor& inkColor, const QColor& mutedColor, const QColor& dividerColor, QWidget* parent)
    : QWidget(parent)
    , ink(inkColor)
    , mutedInk(mutedColor)
    , divider(dividerColor)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QStringList OCRSampleCard::lines()
{
    QStringList lines;
    for (const OCRSampleCardLocal::Row& row : OCRSampleCardLocal::rows()) {
        if (!row.rule)
            lines << row.left + u' ' + row.right;
    }
    return lines;
}

QSize OCRSampleCard::sizeHint() const
{
    using namespace OCRSampleCardLocal;
    const QList<Row> all = rows();
    // Six rows have five gaps, so padding and gaps make 2 × 14 + 5 × 10 = 78 before the row
    // heights are added.
    double height = 2 * padY + spacing * (all.size() - 1);
    for (const Row& row : all)
        height += rowHeight(row);
    return { 420 + int(2 * shadowRoom), int(std::ceil(height + 2 * shadowRoom)) };
}

void OCRSampleCard::paintEvent(QPaintEvent*)
{
    using namespace OCRSampleCardLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card sits 2 above the middle because its shadow is drawn 2 lower. In a widget of height
    // h the card spans 6 to h - 10, and the widest shadow ring spans 2 to h - 2, still inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(shadowRoom, shadowRoom - 2, -shadowRoom, -shadowRoom - 2);
    // Rings of 6, 4 and 2 get an alpha of 1, 3 and 6. They lie over one another, so the shade
    // grows darker towards the card.
    for (int ring = 6; ring >= 1; ring -= 2) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 2).adjusted(-ring, -ring, ring, ring), 12 + ring, 12 + ring);
        painter.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.06 * (7 - ring) / 12)));
    }
    QPainterPath shape;
    // Inset by half the pen's width, so the outline stays within the card's edge.
    shape.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(divider, 1));
    painter.drawPath(shape);

    double y = card.top() + padY;
    const double left = card.left() + padX;
    const double right = card.right() - padX;
    for (const Row& row : rows()) {
        const double height = rowHeight(row);
        if (row.rule) {
            painter.fillRect(QRectF(left, y, right - left, 1), divider);
        } else {
            // Both texts share this rectangle and are kept apart only by their alignment, so
            // together they must stay narrower than 420 - 2 × 18 = 384.
            const QRectF line(left, y, right - left, height);
            painter.setFont(row.leftFont);
            painter.setPen(row.accentLeft ? Theme::accent() : ink);
            painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, row.left);
            painter.setFont(row.rightFont);
            painter.setPen(row.mutedRight ? mutedInk : ink);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, row.right);
        }
        // Must advance just as sizeHint() counts, or the last row would miss the bottom padding.
        y += height + spacing;
    }
}
