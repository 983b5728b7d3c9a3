/*
 * Draws and runs one custom menu row, hosted as the default widget of a QWidgetAction. The row
 * stores no highlight state: menuItem() finds its action, the menu's active action decides the
 * highlight, and each paint derives colours and geometry afresh from these. A change of active
 * item must therefore trigger a repaint, which followMenu() arranges by listening to the menu. A
 * click closes the open menus first and triggers the action last; since closing may delete the
 * row, code after that point must not touch members.
 */
#include "KivShell/MenuRows/MenuRows.h"

#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Support/ShellIcons.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidgetAction>

#include <algorithm>

namespace {

QColor byScheme(bool dark, const QColor& darkColor, const QColor& lightColor)
{
    return dark ? darkColor : lightColor;
}

QFont titleFont()
{
    return Theme::nsUIFont(13, Theme::Weight::medium);
}

QFont keyFont()
{
    return Theme::nsMonoFont(11, Theme::Weight::medium);
}

// Draws pieces of a 24-unit grid into `box`: filled, filled and stroked, or stroked, in one colour
// with round caps and joins. Pieces without path data (symbol names) draw nothing.
void drawPieces(QPainter& painter, const QList<SVGPiece>& pieces, const QRectF& box, const QColor& color)
{
    // Paired with the restore below, so that the moved and scaled coordinates do not leak into the
    // caller, which goes on drawing in row coordinates.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Pen widths scale with the path: in a 16-unit box the factor is 16 / 24, so the default width
    // of 1.8 comes out as 1.2.
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    for (const SVGPiece& piece : pieces) {
        if (piece.d.isEmpty())
            continue;
        QPainterPath path = SVGPath::painterPath(piece.d);
        // Winding fill keeps overlapping subpaths that run the same way solid, where the default
        // odd-even rule would leave holes.
        path.setFillRule(Qt::WindingFill);
        const QPen pen(color, piece.lineWidth.value_or(1.8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        if (piece.fill) {
            painter.fillPath(path, color);
            if (piece.stroke)
                painter.strokePath(path, pen);
        } else {
            painter.strokePath(path, pen);
        }
    }
    painter.restore();
}

QString disclosureText(MenuRowView::Trailing::Kind kind)
{
    return kind == MenuRowView::Trailing::Kind::chevron ? QStringLiteral("\u203A") : QStringLiteral("\u25B8");
}

} // namespace

MenuRowView::MenuRowView(const QString& title, const QSize& frame, std::optional<QList<SVGPiece>> icon,
    Trailing trailing, bool muted, QList<SVGPiece> redPieces, double fontSize, QWidget* parent)
    : QWidget(parent)
    , rowTitle(title)
    , rowIcon(std::move(icon))
    , rowRedPieces(std::move(redPieces))
    , rowTrailing(std::move(trailing))
    , rowMuted(muted)
    , rowFontSize(fontSize)
    , frameSize(frame)
{
    // The menu keeps the active item from pointer moves; a row without tracking would swallow
    // them, and a row that tracks but ignores them hands them on to the menu.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Only the height is fixed. The menu may make the row wider than its frame, so geometry()
    // works from the actual width.
    setFixedHeight(frame.height());
    setMinimumWidth(0);
    resize(frame);
    setAccessibleName(title);
}

QSize MenuRowView::sizeHint() const
{
    return frameSize;
}

void MenuRowView::setMenuItem(QAction* item)
{
    explicitItem = item;
    update();
}

// Only a direct parent counts: a row inside some other widget, or without a parent, has no
// enclosing menu.
QMenu* MenuRowView::enclosingMenu() const
{
    return qobject_cast<QMenu*>(parentWidget());
}

QAction* MenuRowView::menuItem() const
{
    // The pointer is guarded, so after an item set by hand is deleted the row falls back to
    // searching its menu.
    if (explicitItem)
        return explicitItem;
    QMenu* menu = enclosingMenu();
    if (!menu)
        return nullptr;
    // Searched on each call instead of cached, so a changed action list needs no bookkeeping here.
    for (QAction* action : menu->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        if (widgetAction && widgetAction->defaultWidget() == this)
            return action;
    }
    return nullptr;
}

bool MenuRowView::isRowEnabled() const
{
    QAction* item = menuItem();
    return !item || item->isEnabled();
}

bool MenuRowView::isHighlighted() const
{
    QAction* item = menuItem();
    if (!item || !item->isEnabled())
        return false;
    QMenu* menu = enclosingMenu();
    if (!menu) {
        // An item set by hand: the active item of whichever menu holds it.
        const QList<QObject*> holders = item->associatedObjects();
        for (QObject* holder : holders) {
            if (auto* holdingMenu = qobject_cast<QMenu*>(holder);
                holdingMenu && holdingMenu->activeAction() == item)
                return true;
        }
        return false;
    }
    return menu->activeAction() == item;
}

// Must stay in step with `solid` in colorsFor(), which paintEvent() relies on; an item with a
// submenu gets a translucent tint instead.
bool MenuRowView::showsSolidHighlight() const
{
    QAction* item = menuItem();
    return isHighlighted() && item && !item->menu();
}

// Maps plain flags to colours without reading any widget. For example, an active row with a
// submenu in dark mode gets blue at alpha 0.28 and keeps its normal text colours, while an active
// row without one gets the accent fill and ink text.
MenuRowView::Colors MenuRowView::colorsFor(
    bool dark, bool enabled, bool highlighted, bool hasSubmenu, bool muted)
{
    const bool active = enabled && highlighted;
    const bool solid = active && !hasSubmenu;
    Colors colors;
    if (active) {
        if (hasSubmenu) {
            QColor blue = Theme::nsBlue();
            blue.setAlphaF(dark ? 0.28f : 0.1f);
            colors.highlight = blue;
        } else {
            colors.highlight = Theme::nsAccent();
        }
    }
    const QColor secondary = byScheme(dark, Theme::nsFog(), Theme::nsSlate());
    // The same two colours as `secondary` with the schemes swapped, so disabled text differs from
    // secondary text in both.
    const QColor disabled = byScheme(dark, Theme::nsSlate(), Theme::nsFog());
    if (!enabled) {
        colors.title = disabled;
        colors.trailing = disabled;
    } else if (solid) {
        colors.title = Theme::nsInk();
        colors.trailing = Theme::nsInk();
    } else {
        colors.title = muted ? secondary : byScheme(dark, Theme::nsSnow(), Theme::nsInk());
        colors.trailing = secondary;
    }
    colors.disclosure = secondary;
    // On a solid row the fill is itself the accent colour, so an accent check mark would vanish
    // there.
    colors.check = solid ? Theme::nsInk() : Theme::nsAccent();
    return colors;
}

// Works inward from the right: the trailing mark takes its width first and the title gets what is
// left. In a row 300 wide the highlight spans 6 to 294, so rightEdge starts at 284.
MenuRowView::Geometry MenuRowView::geometry() const
{
    const double height = this->height();
    Geometry geometry;
    geometry.highlight = QRectF(rect()).adjusted(6, 0, -6, 0);
    const QRectF& r = geometry.highlight;
    if (rowIcon)
        geometry.icon = QRectF(r.left() + 10, (height - 16) / 2, 16, 16);

    double rightEdge = r.right() - 10;
    // Places right-aligned text and moves rightEdge past it plus a gap of 10. A key text 30 wide
    // in a 300-wide row takes 254 to 284 and leaves rightEdge at 244.
    auto placeText = [&](const QFont& font, const QString& text) {
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(text);
        const double textHeight = metrics.height();
        geometry.trailing = QRectF(rightEdge - width, (height - textHeight) / 2, width, textHeight);
        rightEdge -= width + 10;
    };
    switch (rowTrailing.kind) {
    case Trailing::Kind::none:
        break;
    case Trailing::Kind::key:
        placeText(keyFont(), rowTrailing.text);
        break;
    case Trailing::Kind::chevron:
    case Trailing::Kind::triangle:
        placeText(titleFont(), disclosureText(rowTrailing.kind));
        break;
    case Trailing::Kind::check:
        geometry.trailing = QRectF(rightEdge - 14, (height - 14) / 2, 14, 14);
        // The 14 of the mark plus the gap of 10.
        rightEdge -= 24;
        break;
    }

    // The offset covers 10 of padding, the 16 icon and a gap of 10. It applies without an icon
    // too, so titles line up across rows. The width below is held at zero when a narrow row leaves
    // no room.
    const double x = r.left() + 36;
    const double lineHeight = QFontMetricsF(titleFont()).height();
    geometry.title = QRectF(x, (height - lineHeight) / 2, std::max(0.0, rightEdge - x), lineHeight);
    return geometry;
}

void MenuRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = Appearance::isDark(this);
    MenuBackdrop::fillSurface(painter, rect(), dark);

    QAction* item = menuItem();
    const bool hasSubmenu = item && item->menu();
    const Colors colors = colorsFor(dark, isRowEnabled(), isHighlighted(), hasSubmenu, rowMuted);
    const Geometry geometry = this->geometry();

    if (colors.highlight) {
        QPainterPath shape;
        shape.addRoundedRect(geometry.highlight, 7, 7);
        painter.fillPath(shape, *colors.highlight);
    }

    if (rowIcon && geometry.icon) {
        // The icon shares the title's colour, so it follows the enabled and highlighted states;
        // the red pieces drawn over it stay red in all of them.
        drawPieces(painter, *rowIcon, *geometry.icon, colors.title);
        if (!rowRedPieces.isEmpty())
            drawPieces(painter, rowRedPieces, *geometry.icon, Theme::nsRed());
    }

    if (geometry.trailing) {
        switch (rowTrailing.kind) {
        case Trailing::Kind::none:
            break;
        case Trailing::Kind::key:
            // Must be the font that geometry() measured with, or the text no longer matches its
            // rectangle. The same holds for the disclosure marks below.
            painter.setFont(keyFont());
            painter.setPen(colors.trailing);
            painter.drawText(*geometry.trailing, Qt::AlignLeft | Qt::AlignTop, rowTrailing.text);
            break;
        case Trailing::Kind::chevron:
        case Trailing::Kind::triangle:
            painter.setFont(titleFont());
            painter.setPen(colors.disclosure);
            painter.drawText(
                *geometry.trailing, Qt::AlignLeft | Qt::AlignTop, disclosureText(rowTrailing.kind));
            break;
        case Trailing::Kind::check:
            drawPieces(painter, ShellIcons::checkmark(), *geometry.trailing, colors.check);
            break;
        }
    }

    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(colors.title);
    const QString shown = QFontMetricsF(font).elidedText(rowTitle, Qt::ElideRight, geometry.title.width());
    painter.drawText(geometry.title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// Accepting the press keeps it from passing on to the menu, so the click is handled here on
// release.
void MenuRowView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void MenuRowView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    QAction* item = menuItem();
    // Disabled rows and rows that lead to a submenu swallow the click and leave the menu open.
    if (!item || !item->isEnabled() || item->menu())
        return;
    QMenu* menu = enclosingMenu();
    if (!menu) {
        const QList<QObject*> holders = item->associatedObjects();
        for (QObject* holder : holders) {
            if ((menu = qobject_cast<QMenu*>(holder)))
                break;
        }
    }
    if (!menu)
        return;
    // The position is remembered because the action itself may be replaced while the menus close.
    const qsizetype index = menu->actions().indexOf(item);
    // Close the whole chain of open menus, as choosing an ordinary item does. Closing may rebuild
    // the menu (and delete this row), so only the guarded menu is touched afterwards.
    const QPointer<QMenu> guard(menu);
    QWidget* closed = nullptr;
    // Each round closes the topmost popup, so submenus go before the menus that opened them.
    // `closed` is only compared, never dereferenced, as the popup may be gone by then.
    while (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        if (popup == closed)
            break; // it refused to close; never spin
        closed = popup;
        popup->close();
    }
    // The loop stops at a popup that is not a QMenu or will not close, so the row's own menu may
    // still be open.
    if (guard && guard->isVisible())
        guard->close();
    if (!guard)
        return;
    // Read again after closing: in a rebuilt menu the action now at the remembered position is the
    // one to trigger. If the list has become too short, nothing runs.
    const QList<QAction*> actions = guard->actions();
    if (index >= 0 && index < actions.size())
        actions.at(index)->trigger();
}

void MenuRowView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    update();
}

void MenuRowView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

bool MenuRowView::event(QEvent* event)
{
    // The base class goes first, and its result is returned unchanged: following the menu is a
    // side effect that does not consume the event.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followMenu();
    return handled;
}

void MenuRowView::followMenu()
{
    // Before the row is placed in a menu, window() is not a QMenu and install() leaves it alone;
    // the later parent change or show brings the row back here.
    MenuBackdrop::install(window());
    QMenu* menu = enclosingMenu();
    // Showing the same menu again ends here, which keeps the connections below from piling up.
    if (menu == followedMenu)
        return;
    // Drops both connections to the former menu, so that it no longer repaints a row that has
    // moved elsewhere.
    if (followedMenu)
        disconnect(followedMenu, nullptr, this, nullptr);
    followedMenu = menu;
    if (menu) {
        // The active item moves by pointer and by keyboard; repaint whenever it does.
        connect(menu, &QMenu::hovered, this, [this] { update(); });
        connect(menu, &QMenu::aboutToHide, this, [this] { update(); });
    }
}
