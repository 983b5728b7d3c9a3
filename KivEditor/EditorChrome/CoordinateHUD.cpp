/*
 * Shows a one-line readout whose text is derived from the model's readouts on each refresh and
 * kept in `shown`, which sizing and painting both read. A changed text resizes the widget around
 * its bottom-right corner and, when it outgrows the room left by its neighbours, asks the parent
 * for a new layout.
 */
#include "KivEditor/EditorChrome/CoordinateHUD.h"

#include "KivEditor/EditorChrome/ChromeHUDFrame.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

CoordinateHUD::CoordinateHUD(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    setFont(Theme::mono(12, Theme::Weight::medium));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void CoordinateHUD::refresh()
{
    EditorReadoutModel& readouts = model.readouts();
    const std::optional<QPointF> cursor = readouts.cursor();
    const QString now = ChromeText::coordinateText(
        cursor, readouts.activeBoxText(), [this](double pixels) { return model.displayLength(pixels); });
    if (now == shown)
        return;
    shown = now;
    const QSize size = sizeHint();
    // Posted, so the parent lays out after this call has returned. `room` starts at 0, so until
    // setRoom is called a new text always asks.
    if (size.width() > room && parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
    if (size.width() != width() && parentWidget()) {
        // QRect::right() is x + width - 1, hence the + 1 below: with x 100, width 60 and a new
        // width of 70, right() is 159 and the new x is 90.
        const QRect old = geometry();
        setGeometry(QRect(
            old.right() + 1 - size.width(), old.bottom() + 1 - size.height(), size.width(), size.height()));
    }
    update();
}

int CoordinateHUD::textWidth(const QString& text) const
{
    // The 20 is the 10 px on each side that paintEvent takes off again.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + 20;
}

QSize CoordinateHUD::sizeHint() const
{
    return { textWidth(shown), int(std::ceil(QFontMetricsF(font()).height())) + 12 };
}

int CoordinateHUD::widestWidth() const
{
    const QSizeF size = model.document()->pixelSize();
    const int w = model.displayLength(size.width());
    const int h = model.displayLength(size.height());
    // The pointer's position, which changes at every move; a box's size only shows while one is
    // drawn or selected, and asks for room of its own then.
    const QString widest
        = ChromeText::coordinateText(QPointF(w, h), std::nullopt, [](double value) { return int(value); });
    return std::max(textWidth(widest), sizeHint().width());
}

void CoordinateHUD::paintEvent(QPaintEvent*)
{
    ChromeHUDFrame::paint(this, 8);
    QPainter painter(this);
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(rect().adjusted(10, 6, -10, -6), Qt::AlignCenter, shown);
}
