/*
 * Paints one row of key caps with their labels, followed by a note on units, on a rounded dark bar
 * sized to its text. items builds the list afresh on each call in the current language, and both
 * sizeHint and paintEvent walk it. The two advance by the same widths and gaps, so a change to one
 * has to be made in the other or the row stops fitting the bar.
 */
#include "KivFloat/InspectorView/InspectorHintBar.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace InspectorHintBarLocal {

constexpr double itemGap = 18;
constexpr double innerGap = 6;
constexpr double padX = 16;
constexpr double padY = 10;

QFont capFont()
{
    return Theme::mono(11, Theme::Weight::medium);
}
QFont labelFont()
{
    return Theme::ui(12, Theme::Weight::regular);
}

QSizeF capSize(const QString& text)
{
    const QFontMetricsF metrics(capFont());
    // 6 points on either side of the text and 2 above and below; the height depends on the font
    // alone.
    return { metrics.horizontalAdvance(text) + 12, metrics.height() + 4 };
}

double contentHeight()
{
    // Cap height is the same for any text, so one letter stands for all. With a cap line of 13 and
    // a label line of 15, max(13 + 4, 15) gives 17.
    return std::max(capSize(QStringLiteral("A")).height(), QFontMetricsF(labelFont()).height());
}

// Width of one item: its caps, then its label.
double itemWidth(const InspectorHintBar::Item& item)
{
    double width = 0;
    // Each cap brings a gap after it, so the last one is also set off from the label.
    for (const QString& key : item.keys)
        width += capSize(key).width() + innerGap;
    return width + QFontMetricsF(labelFont()).horizontalAdvance(item.label);
}

} // namespace InspectorHintBarLocal

InspectorHintBar::InspectorHintBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] {
        updateGeometry();
        // Translated labels differ in width, so a repaint alone would leave the bar too wide or
        // too narrow.
        resize(sizeHint());
        update();
    });
    resize(sizeHint());
}

QList<InspectorHintBar::Item> InspectorHintBar::items()
{
    const auto with = [](Qt::KeyboardModifiers modifiers, const QString& key) {
        return KeyCombo::shortcutText(modifiers, key);
    };
    const auto pick = [](const char* en, const char* vi) {
        // The Vietnamese texts hold characters outside ASCII, so the bytes have to be read as
        // UTF-8.
        return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
    };
    // An item with two keys gets two caps. chopped(1) drops the last character of the
    // modifier-only text, so "Shift+" would show as "Shift".
    return {
        { { QStringLiteral("Tab") }, pick("Copy colour", "Chép màu") },
        { { QStringLiteral("↑↓") }, pick("Vertical", "Dọc") },
        { { QStringLiteral("←→") }, pick("Horizontal", "Ngang") },
        { { with(Qt::ShiftModifier, QString()).chopped(1) }, pick("Outer size", "Kích thước ngoài") },
        { { with(Qt::AltModifier, QStringLiteral("S")), with(Qt::AltModifier, QStringLiteral("D")) },
            pick("Guides", "Đường gióng") },
        { { QStringLiteral("A") }, pick("Auto-fit", "Tự khít") },
        { { QStringLiteral("[ ]") }, pick("Grow 1 px", "Nới 1 px") },
        { { with(Qt::ControlModifier, QStringLiteral("click")) }, pick("Same colour", "Cùng màu") },
    };
}

QString InspectorHintBar::unitsHint()
{
    return Lang::pick(QStringLiteral("Click a size to switch pt ↔ px"),
        QStringLiteral("Bấm vào kích thước để đổi pt ↔ px"));
}

QSize InspectorHintBar::sizeHint() const
{
    using namespace InspectorHintBarLocal;
    double width = 0;
    // The gap after the last item separates it from the units hint, so no extra one is added.
    for (const Item& item : items())
        width += itemWidth(item) + itemGap;
    width += QFontMetricsF(labelFont()).horizontalAdvance(unitsHint());
    return QSize(int(std::ceil(width + 2 * padX)), int(std::ceil(contentHeight() + 2 * padY)));
}

void InspectorHintBar::paintEvent(QPaintEvent*)
{
    using namespace InspectorHintBarLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a point in, the 1-point outline keeps its full width inside the widget.
    const QRectF bar = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath body;
    body.addRoundedRect(bar, 12, 12);
    QColor fill = Theme::night();
    fill.setAlphaF(0.92);
    painter.fillPath(body, fill);
    painter.setPen(QPen(Theme::steel(), 1));
    painter.drawPath(body);

    const double height = contentHeight();
    const double top = padY;
    double x = padX;
    const QFontMetricsF labels(labelFont());
    for (const Item& item : items()) {
        for (const QString& key : item.keys) {
            const QSizeF cap = capSize(key);
            const QRectF capRect(x, top + (height - cap.height()) / 2, cap.width(), cap.height());
            QPainterPath capPath;
            capPath.addRoundedRect(capRect, 4, 4);
            painter.fillPath(capPath, Theme::steel());
            painter.setFont(capFont());
            painter.setPen(Theme::snow());
            painter.drawText(capRect, Qt::AlignCenter, key);
            x += cap.width() + innerGap;
        }
        painter.setFont(labelFont());
        painter.setPen(Theme::snow());
        const double width = labels.horizontalAdvance(item.label);
        // The extra point is slack against rounding at the last glyph; x moves on by the measured
        // width without it, as in sizeHint.
        painter.drawText(QRectF(x, top, width + 1, height), Qt::AlignLeft | Qt::AlignVCenter, item.label);
        x += width + itemGap;
    }
    painter.setFont(labelFont());
    painter.setPen(Theme::fog());
    painter.drawText(QRectF(x, top, labels.horizontalAdvance(unitsHint()) + 1, height),
        Qt::AlignLeft | Qt::AlignVCenter, unitsHint());
}
