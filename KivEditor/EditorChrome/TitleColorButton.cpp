#include "KivEditor/EditorChrome/TitleColorButton.h"

#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivKit/EditorTokens.h"
#include "KivKit/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace TitleColorButtonLocal {

QFont valueFont()
{
    return Theme::mono(13, Theme::Weight::medium);
}
QFont captionFont()
{
    return Theme::ui(11, Theme::Weight::regular);
}

} // namespace TitleColorButtonLocal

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
    const QSize before = sizeHint();
    color = now;
    text = nowText;
    if (sizeHint() != before)
        updateGeometry();
    update();
}

QSize TitleColorButton::sizeHint() const
{
    using namespace TitleColorButtonLocal;
    const double lines = std::max(QFontMetricsF(valueFont()).horizontalAdvance(text),
        QFontMetricsF(captionFont()).horizontalAdvance(caption));
    return { 8 + 20 + 8 + int(std::ceil(lines)) + 8, 34 };
}

void TitleColorButton::paintEvent(QPaintEvent*)
{
    using namespace TitleColorButtonLocal;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(8, (height() - 20) / 2.0, 20, 20);
    painter.setBrush(color);
    painter.setPen(QPen(Ed::text().resolve(this), 2));
    painter.drawEllipse(swatch.adjusted(1, 1, -1, -1));
    const QFontMetricsF valueMetrics(valueFont());
    const QFontMetricsF captionMetrics(captionFont());
    double y = (height() - valueMetrics.height() - 1 - captionMetrics.height()) / 2;
    const double x = swatch.right() + 8;
    painter.setFont(valueFont());
    painter.setPen(Ed::text().resolve(this));
    painter.drawText(
        QRectF(x, y, width() - x, valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += valueMetrics.height() + 1;
    painter.setFont(captionFont());
    painter.setPen(Ed::textMuted().resolve(this));
    painter.drawText(
        QRectF(x, y, width() - x, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, caption);
}
