/*
 * Lays out a two-ink, word-wrapped text by hand and keeps both its measured heights and its drawn
 * pictures. setTip stores the text and inks, the size queries go through heightForWidth, and
 * paintEvent picks a kept picture or has a new one drawn. Both paths end in layOut, so the height
 * reported to the panel and the lines drawn come from the same line breaking. Neither store
 * records the font, so a font change has to empty both.
 */
#include "KivEditor/EditorChrome/TipText.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace TipTextLocal {

constexpr double lineHeight = 1.3;
// The width the tip asks for before its layout gives it one.
constexpr int preferredWidth = 200;

} // namespace TipTextLocal

TipText::TipText(QWidget* parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TipText::setTip(
    const QString& leadText, const QColor& leadColour, const QString& body, const QColor& bodyColour)
{
    const QString text = leadText + QStringLiteral(" · ") + body;
    if (text == shown && leadText == lead && leadColour == leadInk && bodyColour == bodyInk)
        return;
    // Pictures hold their inks: another ink (the appearance changed) draws them all again.
    if (leadColour != leadInk || bodyColour != bodyInk)
        pictures.clear();
    // Taken before shown is overwritten. A change of ink alone leaves the height as it was, so it
    // needs a repaint but no new layout pass.
    const bool newText = text != shown;
    lead = leadText;
    shown = text;
    leadInk = leadColour;
    bodyInk = bodyColour;
    if (newText)
        updateGeometry();
    update();
}

void TipText::forget()
{
    heights.clear();
    pictures.clear();
}

int TipText::layOut(int width, QImage* into) const
{
    using namespace TipTextLocal;
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QFont bold = font();
    bold.setBold(true);
    QTextCharFormat leadFormat;
    leadFormat.setFont(bold);
    leadFormat.setForeground(leadInk);
    QTextCharFormat bodyFormat;
    bodyFormat.setForeground(bodyInk);
    // Format ranges count from the start of the joined text. A lead of "Tip" gives a split of 3,
    // so the separator after it already takes the body's ink and weight.
    const int split = int(std::min(lead.size(), shown.size()));
    layout.setFormats({ { 0, split, leadFormat }, { split, int(shown.size()) - split, bodyFormat } });
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() * lineHeight;
    }
    layout.endLayout();
    const int height = int(std::ceil(y));
    heights[shown].insert(width, height);
    if (into) {
        // The picture is sized in device pixels, so a width of 200 at ratio 1.5 makes 300 columns.
        // With the ratio set on the image, the painter still works in logical units. The minimum
        // of 1 avoids a null image, and the fill is needed because new image memory is
        // uninitialised.
        const double ratio = devicePixelRatioF();
        *into = QImage(
            QSize(int(std::ceil(std::max(1, width) * ratio)), int(std::ceil(std::max(1, height) * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        into->setDevicePixelRatio(ratio);
        into->fill(Qt::transparent);
        QPainter painter(into);
        layout.draw(&painter, QPointF(0, 0));
    }
    return height;
}

int TipText::heightForWidth(int width) const
{
    const QHash<int, int>& known = heights[shown];
    if (const auto found = known.constFind(width); found != known.cend())
        return *found;
    return layOut(width, nullptr);
}

QSize TipText::sizeHint() const
{
    return { TipTextLocal::preferredWidth, heightForWidth(TipTextLocal::preferredWidth) };
}

QSize TipText::minimumSizeHint() const
{
    return { 0, 0 };
}

void TipText::paintEvent(QPaintEvent*)
{
    const int w = width();
    const double ratio = devicePixelRatioF();
    const auto same = [&](const Picture& p) {
        return p.text == shown && p.width == w && p.image.devicePixelRatio() == ratio;
    };
    // The pixel ratio is part of the match, so a move to a screen with another scale draws the tip
    // afresh.
    auto found = std::find_if(pictures.begin(), pictures.end(), same);
    if (found == pictures.end()) {
        Picture made { shown, w, {} };
        layOut(w, &made.image);
        pictures.prepend(made);
        while (pictures.size() > keptPictures)
            pictures.removeLast();
    } else if (found != pictures.begin()) {
        // A reused picture moves to the front, which makes first() the one to draw below and
        // leaves the least recently used at the end, where the trimming takes it.
        pictures.move(found - pictures.begin(), 0);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), pictures.first().image);
}

void TipText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        forget();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
