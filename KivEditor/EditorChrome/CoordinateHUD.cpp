#include "KivEditor/EditorChrome/CoordinateHUD.h"

#include "KivEditor/EditorChrome/ChromeHUDFrame.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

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
    if (size.width() != width() && parentWidget()) {
        const QRect old = geometry();
        setGeometry(QRect(
            old.right() + 1 - size.width(), old.bottom() + 1 - size.height(), size.width(), size.height()));
    }
    update();
}

QSize CoordinateHUD::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return { int(std::ceil(metrics.horizontalAdvance(shown))) + 20, int(std::ceil(metrics.height())) + 12 };
}

void CoordinateHUD::paintEvent(QPaintEvent*)
{
    ChromeHUDFrame::paint(this, 8);
    QPainter painter(this);
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(rect().adjusted(10, 6, -10, -6), Qt::AlignCenter, shown);
}
