/*
 * Paints the logo button and turns drops and its context menu into signals. The chip never changes
 * its logo by itself: fileDropped and markRequested only ask, and the picture and name change when
 * show is called, which stores them and schedules a repaint.
 */
#include "KivPlus/Watermark/WatermarkLogoChip.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/DashedOutline.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

WatermarkLogoChip::WatermarkLogoChip(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAcceptDrops(true);
}

// This hides QWidget's show() without arguments and does not affect visibility; use setVisible on
// a chip for that.
void WatermarkLogoChip::show(const std::optional<QImage>& image, const QString& fileName)
{
    logo = image;
    name = fileName;
    // The button has no text of its own, so assistive tools are given the file name.
    setAccessibleName(fileName);
    update();
}

void WatermarkLogoChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the whole chip dims while pressed.
    if (isDown())
        painter.setOpacity(0.85);
    DashedOutline::paint(painter, rect(), 8, Ed::lineStrong().resolve(this));
    const QRectF icon(10, (height() - 18) / 2.0, 18, 18);
    // A null image is drawn as the mark, just like no image.
    if (logo && !logo->isNull()) {
        QSizeF fitted = QSizeF(logo->size());
        // Fits the logo into 18 by 18 with its proportions kept: 100 by 50 becomes 18 by 9,
        // centred.
        fitted.scale(icon.size(), Qt::KeepAspectRatio);
        const QRectF target(icon.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *logo);
    } else {
        Mascot::draw(painter, KivMood::ready, icon, true, false);
    }
    const QFont change = Theme::ui(12, Theme::Weight::regular);
    const QString changeText = Lang::pick(QStringLiteral("Change…"), QStringLiteral("Đổi…"));
    const double changeWidth = QFontMetricsF(change).horizontalAdvance(changeText);
    const QFont file = Theme::ui(13, Theme::Weight::regular);
    const double left = icon.right() + 8;
    // The name gets what "Change…" leaves over: a 220-pixel chip with a 50-pixel word has 116
    // left. A very narrow chip makes this negative, hence the floor of zero below.
    const double room = width() - 10 - changeWidth - 8 - left;
    painter.setPen(Ed::textMuted().resolve(this));
    painter.setFont(file);
    painter.drawText(QRectF(left, 0, std::max(0.0, room), height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(file).elidedText(name, Qt::ElideMiddle, std::max(0.0, room)));
    painter.setFont(change);
    painter.drawText(QRectF(width() - 10 - changeWidth, 0, changeWidth + 1, height()),
        Qt::AlignLeft | Qt::AlignVCenter, changeText);
}

void WatermarkLogoChip::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* mark
        = menu.addAction(Lang::pick(QStringLiteral("Use the Kiv mark"), QStringLiteral("Dùng dấu Kiv")));
    connect(mark, &QAction::triggered, this, &WatermarkLogoChip::markRequested);
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void WatermarkLogoChip::dragEnterEvent(QDragEnterEvent* event)
{
    // Links of any kind are accepted here; whether the first is a local file is checked on the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void WatermarkLogoChip::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first link counts, and one that is not a local file is ignored without a signal.
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        emit fileDropped(urls.constFirst().toLocalFile());
}
