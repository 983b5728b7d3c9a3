/*
 * Paints a fixed-width dark card that reads out one colour: an optional magnified image, a swatch
 * with its hex value, three notations and contrast verdicts. The model's change signal leads to
 * modelChanged, which resizes the widget only when the loupe appears or goes, then asks for a
 * repaint. paintEvent takes its strings from ColorHUDTexts and walks a y position down the card
 * block by block. cardHeight adds up the same blocks without painting, so the two have to change
 * together, and both go by the stored loupeShown.
 */
#include "KivFloat/InspectorView/ColorHUDView.h"

#include "KivFloat/InspectorView/ColorHUDModel.h"
#include "KivFloat/InspectorView/ColorHUDTexts.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ColorHUDViewLocal {

constexpr double padding = 12;
constexpr double gap = 10;
// The loupe fills the card between its paddings: 220 - 2 * 12 = 196. A change to the card width or
// the padding has to be carried over here.
constexpr double loupeWidth = 196;
// 21 columns by 13 rows of square cells: each is 196 / 21 ≈ 9.33 points, so 13 rows take about
// 121.3. drawLoupe repeats both counts.
constexpr double loupeHeight = 196.0 / 21 * 13;
constexpr double swatch = 40;
constexpr double rowGap = 4;

QFont hexFont()
{
    return Theme::mono(13, Theme::Weight::medium);
}
QFont rowFont()
{
    return Theme::mono(11, Theme::Weight::medium);
}
QFont captionFont()
{
    return Theme::font(Theme::TextStyle::caption);
}
QFont chipFont()
{
    return Theme::ui(11, Theme::Weight::semibold);
}
QFont labelFont()
{
    return Theme::mono(10, Theme::Weight::medium);
}

double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

double chipHeight()
{
    return lineHeight(chipFont()) + 6;
}

// Title, 6 points, chips, 6 points, verdict line: the two gaps make the 12. paintEvent steps
// through the same sum.
double contrastHeight()
{
    return lineHeight(captionFont()) * 2 + chipHeight() + 12;
}

QColor chipFill(ColorHUDTexts::Level level)
{
    switch (level) {
    case ColorHUDTexts::Level::good:
        return Theme::green();
    case ColorHUDTexts::Level::fair:
        return Theme::sun();
    // Breaks out to the red below, which also gives the function a result for a value outside the
    // enum.
    case ColorHUDTexts::Level::poor:
        break;
    }
    return Theme::red();
}

QColor chipText(ColorHUDTexts::Level level)
{
    return level == ColorHUDTexts::Level::fair ? Theme::ink() : QColor(Qt::white);
}

// The chip's width; drawn at (x, y).
double drawChip(QPainter& painter, double x, double y, const QString& text, ColorHUDTexts::Level level)
{
    const QFontMetricsF metrics(chipFont());
    const QRectF chip(x, y, metrics.horizontalAdvance(text) + 14, chipHeight());
    QPainterPath path;
    path.addRoundedRect(chip, 5, 5);
    painter.fillPath(path, chipFill(level));
    painter.setFont(chipFont());
    painter.setPen(chipText(level));
    painter.drawText(chip, Qt::AlignCenter, text);
    return chip.width();
}

// The white-text verdict takes the colours of the chips.
QColor verdictColor(ColorHUDTexts::Level level)
{
    return chipFill(level);
}

void drawShadow(QPainter& painter, const QRectF& card)
{
    // A soft night shadow 12 points below the card, built from widening translucent rings.
    const QRectF base = card.translated(0, 12);
    QColor shade = Theme::night();
    // Ring 8 is the widest and faintest, ring 1 the tightest and strongest: alpha goes from 0.4 /
    // 8 * 1 / 4.5 ≈ 0.011 to 0.4 / 8 * 8 / 4.5 ≈ 0.089. The eight values add up to 0.4, and
    // because the rings overlap, the shade deepens towards the card.
    for (int ring = 8; ring >= 1; --ring) {
        // At most 16, which with the 12-point drop reaches 28 points below the card, exactly
        // shadowMargin. A larger ring or drop would be cut at the widget's edge.
        const double grow = ring * 2.0;
        shade.setAlphaF(0.4 / 8 * (9 - ring) / 4.5);
        QPainterPath path;
        path.addRoundedRect(base.adjusted(-grow, -grow, grow, grow), 12 + grow, 12 + grow);
        painter.fillPath(path, shade);
    }
}

void drawLoupe(QPainter& painter, const QRectF& area, const ColorHUDModel& model, const QString& label)
{
    QPainterPath clip;
    clip.addRoundedRect(area, 8, 8);
    painter.save();
    painter.setClipPath(clip);
    if (model.loupe()) {
        // Without smoothing, each source pixel stays a hard-edged block instead of blending into
        // its neighbours.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area, *model.loupe());
    } else {
        painter.fillRect(area, Theme::night());
    }
    const double cell = area.width() / 21;
    QColor grid(0, 0, 0);
    grid.setAlphaF(0.12);
    painter.setPen(QPen(grid, 0.5));
    // Inner lines only, 20 down and 12 across; the outline drawn at the end closes the edges.
    for (int column = 1; column < 21; ++column)
        painter.drawLine(QPointF(area.left() + column * cell, area.top()),
            QPointF(area.left() + column * cell, area.bottom()));
    for (int row = 1; row < 13; ++row)
        painter.drawLine(
            QPointF(area.left(), area.top() + row * cell), QPointF(area.right(), area.top() + row * cell));
    // The middle cell, with 10 columns on either side and 6 rows above and below. A black frame
    // just outside the white one keeps it visible on both light and dark pixels.
    const QRectF centre(area.left() + 10 * cell, area.top() + 6 * cell, cell, cell);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(centre.adjusted(-1, -1, 1, 1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(centre);

    const QFontMetricsF metrics(labelFont());
    const QRectF pill(area.left() + 4, area.bottom() - 4 - (metrics.height() + 2),
        metrics.horizontalAdvance(label) + 10, metrics.height() + 2);
    QColor pillFill = Theme::night();
    pillFill.setAlphaF(0.85);
    QPainterPath pillPath;
    pillPath.addRoundedRect(pill, 4, 4);
    painter.fillPath(pillPath, pillFill);
    painter.setFont(labelFont());
    painter.setPen(Theme::snow());
    painter.drawText(pill, Qt::AlignCenter, label);
    painter.restore();
    // Drawn after restore, so the clip doesn't cut away the outer half of the line.
    painter.setPen(QPen(Theme::steel(), 1));
    painter.drawPath(clip);
}

} // namespace ColorHUDViewLocal

ColorHUDView::ColorHUDView(ColorHUDModel& hud, QWidget* parent)
    : QWidget(parent)
    , model(&hud)
    , loupeShown(hud.showLoupe())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&hud, &ColorHUDModel::changed, this, &ColorHUDView::modelChanged);
    // A repaint is enough here: the width is fixed and the height comes from font metrics, not
    // from the translated strings.
    connect(&Lang::shared(), &Lang::currentChanged, this, qOverload<>(&QWidget::update));
    resize(sizeHint());
}

void ColorHUDView::modelChanged()
{
    // model is a QPointer and turns null when the model is destroyed; the size then stays as it
    // was and paintEvent draws nothing.
    if (model && model->showLoupe() != loupeShown) {
        loupeShown = model->showLoupe();
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

double ColorHUDView::cardHeight() const
{
    using namespace ColorHUDViewLocal;
    // Top to bottom: swatch, three rows with two gaps between them, the 1-point rule with 8 points
    // under it, and the contrast block.
    double height = padding * 2 + swatch + gap + 3 * lineHeight(rowFont()) + 2 * rowGap + gap + 1 + 8
        + contrastHeight();
    if (loupeShown)
        height += loupeHeight + gap;
    return height;
}

QSize ColorHUDView::sizeHint() const
{
    // The width is 220 + 2 * 28 = 276. Rounding up keeps a fractional height from cutting the
    // bottom margin.
    return QSize(
        int(std::ceil(cardWidth + 2 * shadowMargin)), int(std::ceil(cardHeight() + 2 * shadowMargin)));
}

void ColorHUDView::paintEvent(QPaintEvent*)
{
    using namespace ColorHUDViewLocal;
    if (!model)
        return;
    const ColorHUDTexts texts = ColorHUDTexts::of(*model);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(shadowMargin, shadowMargin, cardWidth, cardHeight());
    drawShadow(painter, card);
    QPainterPath body;
    body.addRoundedRect(card, 12, 12);
    QColor fill = Theme::night();
    fill.setAlphaF(0.94);
    painter.fillPath(body, fill);
    painter.setPen(QPen(Theme::steel(), 1));
    painter.drawPath(body);

    const double left = card.left() + padding;
    const double width = cardWidth - 2 * padding;
    double y = card.top() + padding;
    if (loupeShown) {
        drawLoupe(painter, QRectF(left, y, loupeWidth, loupeHeight), *model, texts.loupeLabel);
        y += loupeHeight + gap;
    }

    // Swatch: a white rounded square with the colour inside a 2-point frame.
    QPainterPath outer;
    outer.addRoundedRect(QRectF(left, y, swatch, swatch), 8, 8);
    painter.fillPath(outer, Qt::white);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(left + 2, y + 2, swatch - 4, swatch - 4), 6, 6);
    painter.fillPath(inner, model->color().qColor());
    const double textLeft = left + swatch + gap;
    const double hexHeight = lineHeight(hexFont());
    const double hintHeight = lineHeight(captionFont());
    // Centres the two text lines as one block against the swatch: with lines of 18 and 14, (40 -
    // 32) / 2 leaves 4 points above.
    const double top = y + (swatch - hexHeight - hintHeight) / 2;
    painter.setFont(hexFont());
    painter.setPen(Theme::snow());
    painter.drawText(
        QRectF(textLeft, top, width - swatch - gap, hexHeight), Qt::AlignLeft | Qt::AlignVCenter, texts.hex);
    // "Shift+Tab" is longer than the one-glyph key of other desktops: the hint shrinks a little to
    // stay on its one line, and is cut only when it still does not fit.
    QFont hintFont = captionFont();
    const double hintRoom = width - swatch - gap;
    const double hintWidth = QFontMetricsF(hintFont).horizontalAdvance(texts.hint);
    // The room is 196 - 40 - 10 = 146. A hint 160 wide scales by 146 / 160 ≈ 0.91, so a 12-pixel
    // font becomes 10 after floor; a hint 200 wide would need 0.73, stops at 0.8 and is elided.
    if (hintWidth > hintRoom)
        hintFont.setPixelSize(int(std::floor(hintFont.pixelSize() * std::max(0.8, hintRoom / hintWidth))));
    painter.setFont(hintFont);
    painter.setPen(Theme::fog());
    painter.drawText(QRectF(textLeft, top + hexHeight, hintRoom, hintHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(hintFont).elidedText(texts.hint, Qt::ElideRight, hintRoom));
    y += swatch + gap;

    const double rowHeight = lineHeight(rowFont());
    painter.setFont(rowFont());
    const std::pair<QString, QString> rows[] = { { QStringLiteral("rgb"), texts.rgb },
        { QStringLiteral("oklch"), texts.oklch }, { QStringLiteral("hsl"), texts.hsl } };
    for (const auto& [label, value] : rows) {
        const QRectF line(left, y, width, rowHeight);
        painter.setPen(Theme::fog());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, label);
        painter.setPen(Theme::snow());
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, value);
        y += rowHeight + rowGap;
    }
    // The loop also added a rowGap after the last row; this swaps it for the full gap, matching
    // the 2 * rowGap in cardHeight.
    y += gap - rowGap;

    painter.fillRect(QRectF(left, y, width, 1), Theme::steel());
    y += 1 + 8;

    const double captionHeight = lineHeight(captionFont());
    painter.setFont(captionFont());
    painter.setPen(Theme::fog());
    painter.drawText(
        QRectF(left, y, width, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, texts.contrastTitle);
    y += captionHeight + 6;
    const double chipWidth = drawChip(painter, left, y, texts.wcagChip, texts.wcagLevel);
    drawChip(painter, left + chipWidth + 6, y, texts.apcaChip, texts.apcaLevel);
    y += chipHeight() + 6;

    const QFontMetricsF caption(captionFont());
    QFont verdictFont = captionFont();
    verdictFont.setWeight(Theme::Weight::semibold);
    double x = left;
    // The chips left their own font on the painter.
    painter.setFont(captionFont());
    painter.setPen(Theme::fog());
    painter.drawText(QRectF(x, y, width, captionHeight), Qt::AlignLeft | Qt::AlignVCenter, texts.whiteLead);
    // The coloured verdict starts where the lead text ends and gets what is left of the row.
    x += caption.horizontalAdvance(texts.whiteLead);
    painter.setFont(verdictFont);
    painter.setPen(verdictColor(texts.whiteLevel));
    painter.drawText(QRectF(x, y, left + width - x, captionHeight), Qt::AlignLeft | Qt::AlignVCenter,
        texts.whiteRatio + texts.whiteVerdict);
}
