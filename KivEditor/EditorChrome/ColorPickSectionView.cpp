/*
 * Caches the hovered colour from the readout model and repaints only when it differs. The model's
 * changed signal drives refresh(), while the text is built anew on each paint.
 */
#include "KivEditor/EditorChrome/ColorPickSectionView.h"

#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QPainter>

ColorPickSectionView::ColorPickSectionView(EditorReadoutModel& model, QWidget* parent)
    : QWidget(parent)
    , readouts(model)
{
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&readouts, &EditorReadoutModel::changed, this, &ColorPickSectionView::refresh);
    // Takes the starting value, since the signal reports only later changes.
    shown = readouts.hoverColor();
}

void ColorPickSectionView::refresh()
{
    const std::optional<QColor> now = readouts.hoverColor();
    // The model's signal may come without a new hover colour; comparing the optionals also catches
    // the pointer entering or leaving the image.
    if (now == shown)
        return;
    // Stored even while hidden, so the paint that follows showing has the right colour.
    shown = now;
    if (isVisible())
        update();
}

QString ColorPickSectionView::text() const
{
    // The copy format is read on each call, so a changed setting appears with the next repaint.
    if (shown)
        return colorCopyText(*shown, AppSettings::shared().colorCopyFormat());
    return Lang::pick(QStringLiteral("Point at the image"), QStringLiteral("Trỏ vào ảnh"));
}

void ColorPickSectionView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(0, 0, 22, 22);
    p.setPen(Qt::NoPen);
    // Without a colour the disc is transparent and only the outline below remains.
    p.setBrush(shown.value_or(Qt::transparent));
    p.drawEllipse(swatch);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Ed::line().resolve(this), 1));
    p.drawEllipse(swatch.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(shown ? Ed::text().resolve(this) : Ed::textMuted().resolve(this));
    p.setFont(Theme::mono(13, Theme::Weight::medium));
    // The text starts 10 px to the right of the 22-px swatch and is centred on its height.
    p.drawText(QRectF(32, 0, width() - 32, 22), Qt::AlignLeft | Qt::AlignVCenter, text());
}
