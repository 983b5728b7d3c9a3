/*
 * Wraps and paints explanatory text and tells the layout how high it is at a given width.
 * heightForWidth and paintEvent each wrap the text anew with the same font, insets and line step,
 * so a change to one has to be made in the other, or the text is cut off or leaves a blank.
 */
#include "KivShell/Settings/SettingsNote.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KitText.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace SettingsNoteLocal {

QFont noteFont()
{
    return Theme::nsUIFont(12, Theme::Weight::regular);
}

// Height of `lines` lines with the extra gap between them.
double blockHeight(qsizetype lines)
{
    if (lines <= 0)
        return 0;
    const double line = QFontMetricsF(noteFont()).lineSpacing();
    // The gap counts only between lines: three lines take three line spacings plus 2 × 4.
    return lines * line + (lines - 1) * SettingsNote::lineGap;
}

} // namespace SettingsNoteLocal

SettingsNote::SettingsNote(const QString& text, bool boxed, QWidget* parent)
    : QWidget(parent)
    , noteText(text)
    , boxed(boxed)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

void SettingsNote::setText(const QString& text)
{
    if (text == noteText)
        return;
    noteText = text;
    setAccessibleName(text);
    // A new text can wrap to another number of lines, so the layout has to ask for the height
    // again; a new colour needs only a repaint.
    updateGeometry();
    update();
}

void SettingsNote::setColor(const QColor& newColor)
{
    color = newColor;
    update();
}

QMarginsF SettingsNote::insets() const
{
    return boxed ? QMarginsF(12, 10, 12, 10) : QMarginsF();
}

int SettingsNote::heightForWidth(int width) const
{
    const QMarginsF inset = insets();
    // At least 1 is left to wrap in: boxed, a width of 60 leaves 36, but 20 would give -4.
    const double inner = std::max(1.0, width - inset.left() - inset.right());
    const KitText text(noteText, SettingsNoteLocal::noteFont(), inner);
    return static_cast<int>(
        std::ceil(SettingsNoteLocal::blockHeight(text.lines().size()) + inset.top() + inset.bottom()));
}

QSize SettingsNote::sizeHint() const
{
    const int width = 400;
    return { width, heightForWidth(width) };
}

QSize SettingsNote::minimumSizeHint() const
{
    // At 60 wide the text takes many lines, so this height can be far above the one at the real
    // width.
    return { 60, heightForWidth(60) };
}

void SettingsNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Appearance::isDark(this);
    if (boxed) {
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(panel, SettingsPalette::navyMist(dark));
    }
    const QMarginsF inset = insets();
    const QRectF inner = QRectF(rect()).marginsRemoved(inset);
    const QFont font = SettingsNoteLocal::noteFont();
    const KitText text(noteText, font, std::max(1.0, inner.width()));
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color.isValid() ? color : SettingsPalette::fogSlate(dark));
    // drawText takes the baseline at this point, so the first line lies one ascent below the top.
    double y = inner.top() + metrics.ascent();
    for (const QString& line : text.lines()) {
        painter.drawText(QPointF(inner.left(), y), line);
        y += metrics.lineSpacing() + lineGap;
    }
}
