/*
 * Draws plain text in the editor's text colour or its muted one, with an adjustable opacity; the
 * setters store a value and ask for a repaint.
 */
#include "KivOCR/TextGrab/PaneLabel.h"

#include "KivKit/UI/EditorTokens.h"

PaneLabel::PaneLabel(const QString& text, const QFont& font, bool muted, QWidget* parent)
    : QLabel(text, parent)
    , mutedText(muted)
{
    setFont(font);
    setTextFormat(Qt::PlainText);
}

void PaneLabel::setMuted(bool muted)
{
    mutedText = muted;
    update();
}

void PaneLabel::setColorOpacity(double value)
{
    opacity = value;
    update();
}

void PaneLabel::paintEvent(QPaintEvent* event)
{
    // The colour is taken when drawn, so a change of appearance needs nothing else.
    QColor color = (mutedText ? Ed::textMuted() : Ed::text()).resolve(this);
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    // Setting the palette asks for another paint, so an unchanged colour must skip it.
    if (palette().color(QPalette::WindowText) != color) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
    }
    QLabel::paintEvent(event);
}
