/*
 * Stacks a caption over a slider and refreshes both through display(), which takes the caption
 * already formatted, so the caller must pass a text that matches the value.
 */
#include "KivEditor/EditorChrome/SliderSection.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

SliderSection::SliderSection(PanelSliderMath::Range range, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The slider draws 24 units around a 14-unit line: 8 above the line is 3 above the drawing.
    column->setSpacing(3);
    title = new QLabel(this);
    title->setFont(Theme::ui(13, Theme::Weight::regular));
    column->addWidget(title);
    bar = new PanelSlider(range, this);
    column->addWidget(bar);
}

void SliderSection::display(const QString& text, double value)
{
    if (title->text() != text)
        title->setText(text);
    QPalette p = title->palette();
    const QColor muted = Ed::textMuted().resolve(this);
    // The muted colour is resolved on each call, so a changed theme is picked up at the next
    // display(), and the palette is set only when the colour differs.
    if (p.color(QPalette::WindowText) != muted) {
        p.setColor(QPalette::WindowText, muted);
        title->setPalette(p);
    }
    bar->setValue(value);
}
