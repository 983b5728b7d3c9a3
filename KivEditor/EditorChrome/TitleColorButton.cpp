/*
 * Shows a colour as a round swatch beside its copy text, and copies it on a click. refresh pulls
 * the hovered colour from the model, falls back to the current style's colour, and formats it with
 * the copy format in the settings. sizeHint and paintEvent use the same offsets, so a change to
 * one needs the other.
 */
#include "KivEditor/EditorChrome/TitleColorButton.h"

#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ReadoutLines.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"

#include <QPainter>

#include <cmath>

TitleColorButton::TitleColorButton(EditorModel& editorModel, QWidget* parent)
    : QAbstractButton(parent)
    , model(editorModel)
    , caption(Lang::pick(QStringLiteral("Tab to copy"), QStringLiteral("Tab chép")))
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(Lang::pick(QStringLiteral("Press Tab to copy the colour under the cursor"),
        QStringLiteral("Tab để chép mã màu dưới chuột")));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The controller is looked up at each click; with none, the click does nothing.
        if (EditorWindowController* controller = ChromeAccess::controller(model))
            controller->copyColor();
    });
    refresh();
}

void TitleColorButton::refresh()
{
    const QColor now = model.readouts().hoverColor().value_or(model.currentStyle().color.color());
    const QString nowText = colorCopyText(now, AppSettings::shared().colorCopyFormat());
    if (now == color && nowText == text)
        return;
    // Measured before the new text goes in, so the layout is disturbed only when the width really
    // changes.
    const QSize before = sizeHint();
    color = now;
    text = nowText;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize TitleColorButton::sizeHint() const
{
    // A text 60.2 wide rounds up to 61, giving 8 + 20 + 8 + 61 + 8 = 105.
    return { 8 + 20 + 8 + int(std::ceil(ReadoutLines::width(text, caption))) + 8, 34 };
}

void TitleColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(8, (height() - 20) / 2.0, 20, 20);
    painter.setBrush(color);
    painter.setPen(QPen(Ed::text().resolve(this), 2));
    // The 2 px pen is centred on the outline, so the inset of 1 keeps the ring inside the 20 px
    // square.
    painter.drawEllipse(swatch.adjusted(1, 1, -1, -1));
    const double x = swatch.right() + 8;
    ReadoutLines::paint(painter, *this, x, width() - x, text, caption);
}
