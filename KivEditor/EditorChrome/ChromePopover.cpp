/*
 * Wraps the content in a popup window that owns itself: it places itself when opened, reports when
 * hidden and is deleted on close. The 1-px layout margin lets the painted ground show as a border.
 */
#include "KivEditor/EditorChrome/ChromePopover.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <QVBoxLayout>
#include <algorithm>

ChromePopover::ChromePopover(QWidget* opener, QWidget* content)
    : QWidget(opener ? opener->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , button(opener)
    , contentWidget(content)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(content);
    if (opener)
        Appearance::setScheme(this, Appearance::schemeFor(opener));
}

void ChromePopover::open()
{
    // The size must be final before the position is computed from width().
    adjustSize();
    QPoint at;
    if (button) {
        const QPoint below = button->mapToGlobal(QPoint(button->width() / 2, button->height() + 4));
        at = QPoint(below.x() - width() / 2, below.y());
        if (QScreen* screen = button->screen()) {
            const QRect area = screen->availableGeometry();
            // On a screen from 0 to 1919, a popover 300 wide starts at 1619 at most. The inner max
            // keeps the clamp's bounds in order when the popover is wider than the screen.
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        }
    }
    move(at);
    show();
}

void ChromePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::line().resolve(this));
}

void ChromePopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
    // Hiding alone does not trigger WA_DeleteOnClose, so a popover that was merely hidden is
    // closed too, after its listeners were told.
    close();
}
