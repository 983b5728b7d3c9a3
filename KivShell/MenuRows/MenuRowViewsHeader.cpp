/*
 * Paints the passive parts of the menu: section captions, separator lines and the header with
 * mascot, name and status. Each widget is set up by fitToRow() with a fixed height and a free
 * width, then paints the backdrop surface before its own content. Positions are computed from the
 * current width at paint time, so a stretched menu needs no extra layout step. The header also
 * installs the backdrop on its menu window, which captions and separators leave to others.
 */
#include "KivShell/MenuRows/MenuRows.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace {

QFont captionFont()
{
    QFont font = Theme::nsUIFont(10, Theme::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QFont nameFont()
{
    return Theme::nsUIFont(13, Theme::Weight::bold);
}

QFont statusFont()
{
    return Theme::nsUIFont(11, Theme::Weight::regular);
}

// A row that takes no focus, keeps its height, and tracks the pointer so that moves go on to the
// menu, which moves its highlight.
void fitToRow(QWidget* row, const QSize& frame)
{
    row->setFocusPolicy(Qt::NoFocus);
    row->setMouseTracking(true);
    // The width stays free, so the menu can stretch the row; the resize below only sets the
    // starting size.
    row->setFixedHeight(frame.height());
    row->resize(frame);
}

} // namespace

// ---- MenuCaptionView --------------------------------------------------------------------------

MenuCaptionView::MenuCaptionView(const QString& text, const QSize& frame, QWidget* parent)
    : QWidget(parent)
    , captionText(text)
    , frameSize(frame)
{
    fitToRow(this, frame);
    setAccessibleName(text);
}

QSize MenuCaptionView::sizeHint() const
{
    return frameSize;
}

// Computed on each call from the stored text, so a change of interface language shows at the next
// repaint.
QString MenuCaptionView::displayText() const
{
    // Upper-casing follows the interface language, so Vietnamese captions keep their accents.
    const QLocale locale = Lang::shared().current() == AppLanguage::vi
        ? QLocale(QLocale::Vietnamese, QLocale::Vietnam)
        : QLocale(QLocale::English, QLocale::UnitedStates);
    return locale.toUpper(captionText);
}

void MenuCaptionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark(this);
    MenuBackdrop::fillSurface(painter, rect(), dark);
    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(dark ? Theme::nsFog() : Theme::nsSlate());
    const double lineHeight = QFontMetricsF(font).height();
    // The text starts 16 in and may run to the right edge. It is not elided, so a caption that is
    // too long is cut off there; the maximum keeps the width from going negative in a very narrow
    // row.
    painter.drawText(QRectF(16, 6, std::max(0, width() - 16), lineHeight),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, displayText());
}

// ---- MenuRuleView -----------------------------------------------------------------------------

MenuRuleView::MenuRuleView(const QSize& frame, QWidget* parent)
    : QWidget(parent)
    , frameSize(frame)
{
    fitToRow(this, frame);
}

QSize MenuRuleView::sizeHint() const
{
    return frameSize;
}

// Follows the current width but not the height: at 300 wide the line runs from 10 to 290, always 4
// below the top.
QRectF MenuRuleView::lineRect() const
{
    return QRectF(10, 4, width() - 20, 1);
}

void MenuRuleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = Appearance::isDark(this);
    MenuBackdrop::fillSurface(painter, rect(), dark);
    painter.fillRect(lineRect(), dark ? Theme::nsSteel() : Theme::nsCloud());
}

// ---- MenuHeaderRowView ------------------------------------------------------------------------

MenuHeaderRowView::MenuHeaderRowView(const QString& status, KivMood mood, const QSize& frame, QWidget* parent)
    : QWidget(parent)
    , statusText(status)
    , headerMood(mood)
    , frameSize(frame)
{
    fitToRow(this, frame);
    setAccessibleName(status);
}

// Meant for repeated calls: an unchanged status and mood cause no repaint. A new text needs no new
// layout either, since geometry() does not depend on it and painting elides it.
void MenuHeaderRowView::setStatus(const QString& status, KivMood mood)
{
    if (status == statusText && mood == headerMood)
        return;
    statusText = status;
    headerMood = mood;
    update();
}

QSize MenuHeaderRowView::sizeHint() const
{
    return frameSize;
}

MenuHeaderRowView::Geometry MenuHeaderRowView::geometry() const
{
    const double nameHeight = QFontMetricsF(nameFont()).height();
    const double statusHeight = QFontMetricsF(statusFont()).height();
    // Centres the two text lines as one block on the mascot, which is 26 high and starts at 6.
    // With line heights of 13 and 11 this gives (26 - 24) / 2 + 6 = 7, so the name starts at 7 and
    // the status at 20.
    const double y = (26 - nameHeight - statusHeight) / 2 + 6;
    Geometry geometry;
    geometry.mascot = QRectF(16, 6, 26, 26);
    geometry.name = QPointF(52, y);
    // The 68 is the left offset of 52 plus a right margin of 16: at 300 wide the status gets 232
    // and ends at 284.
    geometry.status = QRectF(52, y + nameHeight, std::max(0, width() - 68), statusHeight);
    return geometry;
}

void MenuHeaderRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark(this);
    MenuBackdrop::fillSurface(painter, rect(), dark);
    const Geometry geometry = this->geometry();

    Mascot::draw(painter, headerMood, geometry.mascot, true);

    const QFont name = nameFont();
    painter.setFont(name);
    painter.setPen(dark ? Theme::nsSnow() : Theme::nsInk());
    const QString product = QStringLiteral("Vantle");
    // The rectangle is one unit wider than the measured text, which leaves slack for rounding, as
    // drawing is clipped to it.
    painter.drawText(
        QRectF(geometry.name,
            QSizeF(QFontMetricsF(name).horizontalAdvance(product) + 1, QFontMetricsF(name).height())),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, product);

    const QFont status = statusFont();
    painter.setFont(status);
    painter.setPen(dark ? Theme::nsFog() : Theme::nsSlate());
    const QString shown
        = QFontMetricsF(status).elidedText(statusText, Qt::ElideRight, geometry.status.width());
    painter.drawText(geometry.status, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

bool MenuHeaderRowView::event(QEvent* event)
{
    // The header may be created before it has a menu, so both events are watched. Repeated calls
    // do no harm, because install() skips a window that already has its backdrop.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        MenuBackdrop::install(window());
    return handled;
}
