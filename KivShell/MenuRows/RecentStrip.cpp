/*
 * Shows recent shots as a row of thumbnails inside a menu, one page at a time, with two pager
 * buttons above and a closing tile that leads to the full list. The view keeps the entry list and
 * a requested page number; pageFor turns these into a valid range, and rebuild replaces the whole
 * row from it. A pager click goes through goTo, which stores the page and rebuilds, and new
 * entries take the same path. Clicks on tiles end in the two handlers given at construction,
 * either of which may be empty.
 */
#include "KivShell/MenuRows/MenuRows.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Support/ShellIcons.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the empty slots and the closing tile, so both look alike beside the thumbnails.
QColor slotFill(bool dark)
{
    return dark ? Theme::navy() : Theme::mist();
}

// An empty slot that keeps the tiles of a short page at their width.
class PlaceholderSlot final : public QWidget {
public:
    explicit PlaceholderSlot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("placeholder"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(ThumbTile::tileHeight);
    }

    // The zero width makes no claim of its own: the row's equal stretch factors set the widths.
    QSize sizeHint() const override { return { 0, ThumbTile::tileHeight }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, slotFill(Appearance::isDark(this)));
    }
};

// The last tile: how many older shots follow, and the way to all of them.
class MoreTile final : public QAbstractButton {
public:
    MoreTile(const QString& label, std::function<void()> action, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("more"));
        setText(label);
        setToolTip(Lang::pick(QStringLiteral("Find shots by text…"), QStringLiteral("Tìm ảnh theo chữ…")));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(ThumbTile::tileHeight);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The handler is moved into the connection, which lives as long as the tile. An empty
        // handler makes the click do nothing.
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action)
                action();
        });
    }

    QSize sizeHint() const override { return { 0, ThumbTile::tileHeight }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const bool dark = Appearance::isDark(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, slotFill(dark));

        painter.setFont(Theme::ui(11, Theme::Weight::regular));
        painter.setPen(dark ? Theme::fog() : Theme::slate());
        painter.drawText(rect(), Qt::AlignCenter, text());

        // The dash pattern counts in pen widths, so with a pen of 1 it gives 3 drawn and 2 left
        // out. The path lies half a pen width inside the fill, and its radius shrinks by the same
        // half from 6 to 5.5, which keeps the line on the tile's edge.
        QColor outline = Theme::fog();
        outline.setAlphaF(0.6f);
        QPen pen(outline, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({ 3, 2 });
        pen.setMiterLimit(10);
        QPainterPath border;
        border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
        painter.strokePath(border, pen);
    }
};

} // namespace

// Works out everything a page needs from plain numbers, without touching the view. With 7 entries,
// 3 per page and page 2, there are 3 pages, the range is 6 to 7, nothing remains after it and 2
// placeholders fill the row. With no entries there is still one page: an empty range, 3
// placeholders and both buttons off.
RecentStripView::Page RecentStripView::pageFor(qsizetype count, int perPage, int page)
{
    const qsizetype per = std::max(1, perPage);
    count = std::max<qsizetype>(0, count);
    Page result;
    // Division rounded up, then raised to 1 so that the clamp below has a valid range even for an
    // empty list.
    result.pages = static_cast<int>(std::max<qsizetype>(1, (count + per - 1) / per));
    // Out-of-range requests are corrected here, which lets callers pass a page number that no
    // longer exists.
    result.page = std::clamp(page, 0, result.pages - 1);
    result.begin = std::min(count, result.page * per);
    result.end = std::min(count, result.page * per + per);
    // Counts the entries after this page, not all those left out: page 0 of 7 entries at 3 per
    // page gives 4, page 1 gives 1.
    result.rest = count - result.end;
    result.placeholders = static_cast<int>(std::max<qsizetype>(0, per - (result.end - result.begin)));
    // Page 0 starts at the front of the list and higher pages lie further down it, so "previous"
    // raises the page number and "next" lowers it.
    result.previousEnabled = result.page < result.pages - 1;
    result.nextEnabled = result.page > 0;
    return result;
}

QString RecentStripView::moreLabelText(qsizetype rest)
{
    if (rest >= 1)
        return QStringLiteral("+") + QString::number(rest);
    return Lang::pick(QStringLiteral("All"), QStringLiteral("Tất cả"));
}

RecentStripView::RecentStripView(QList<HistoryEntry> entries, OpenHandler open, std::function<void()> showAll,
    int perPage, QWidget* parent)
    : QWidget(parent)
    , stripEntries(std::move(entries))
    , open(std::move(open))
    , showAll(std::move(showAll))
    , entriesPerPage(std::max(1, perPage))
{
    setMinimumWidth(stripWidth);
    setFixedHeight(stripHeight);
    setFocusPolicy(Qt::NoFocus);
    // The strip and its parts track the pointer without taking its moves, so the menu hosting the
    // strip sees them and takes its highlight off the row above.
    setMouseTracking(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 0, 6, 0);
    column->setSpacing(0);

    auto* pagerRow = new QHBoxLayout();
    pagerRow->setContentsMargins(4, 2, 4, 2);
    pagerRow->setSpacing(4);
    // The key labels only tell the shortcut; the strip binds no keys.
    previous = new PagerButton(
        Lang::pick(QStringLiteral("Previous"), QStringLiteral("Ảnh trước")),
        KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("[")), ShellIcons::chevronLeft(), true,
        false, [this] { goTo(currentPage().page + 1); }, this);
    next = new PagerButton(
        Lang::pick(QStringLiteral("Next"), QStringLiteral("Ảnh sau")),
        KeyCombo::shortcutText(Qt::ControlModifier, QStringLiteral("]")), ShellIcons::chevronRight(), false,
        false, [this] { goTo(currentPage().page - 1); }, this);
    previous->setObjectName(QStringLiteral("previous"));
    next->setObjectName(QStringLiteral("next"));
    previous->setMouseTracking(true);
    next->setMouseTracking(true);
    pagerRow->addWidget(previous, 1);
    pagerRow->addWidget(next, 1);
    column->addLayout(pagerRow);

    tileRow = new QWidget(this);
    tileRow->setMouseTracking(true);
    auto* tiles = new QHBoxLayout(tileRow);
    tiles->setContentsMargins(10, 4, 10, 8);
    tiles->setSpacing(6);
    column->addWidget(tileRow);

    // Has to come last: it uses both pager buttons and the layout of the tile row. It also gives
    // the buttons, created disabled, their real state.
    rebuild();
}

QSize RecentStripView::sizeHint() const
{
    return { stripWidth, stripHeight };
}

// The requested page is kept. If the new list is too short for it, currentPage shows the last page
// there is, and the stored number stays as it was.
void RecentStripView::setEntries(QList<HistoryEntry> entries)
{
    stripEntries = std::move(entries);
    rebuild();
}

RecentStripView::Page RecentStripView::currentPage() const
{
    return pageFor(stripEntries.size(), entriesPerPage, storedPage);
}

// Goes by the layout rather than by child widgets, since replaced tiles remain children of the row
// until their deferred deletion. The cast leaves out placeholders and the closing tile.
QList<ThumbTile*> RecentStripView::tiles() const
{
    QList<ThumbTile*> found;
    const QLayout* layout = tileRow->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* tile = qobject_cast<ThumbTile*>(layout->itemAt(i)->widget()))
            found.append(tile);
    }
    return found;
}

QString RecentStripView::moreLabel() const
{
    return more ? more->text() : QString();
}

// Stores the number unchecked; the pager buttons pass one step from the clamped current page, and
// pageFor clamps again on reading.
void RecentStripView::goTo(int page)
{
    storedPage = page;
    rebuild();
}

void RecentStripView::rebuild()
{
    const Page shown = currentPage();
    previous->setEnabled(shown.previousEnabled);
    next->setEnabled(shown.nextEnabled);

    QLayout* layout = tileRow->layout();
    // takeAt hands over the layout item but not its widget, so each needs its own cleanup. The
    // widget is hidden at once, as it would otherwise stay visible in the row, and deleted later,
    // because this can run from within a click on one of these very tiles.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = shown.begin; i < shown.end; ++i) {
        // A copy, also captured by the handler below, so the tile keeps its entry even after
        // setEntries has replaced the list.
        const HistoryEntry entry = stripEntries.at(i);
        layout->addWidget(new ThumbTile(
            entry,
            [this, entry] {
                if (open)
                    open(entry);
            },
            tileRow));
    }
    for (int i = 0; i < shown.placeholders; ++i)
        layout->addWidget(new PlaceholderSlot(tileRow));
    more = new MoreTile(
        moreLabelText(shown.rest),
        [this] {
            if (showAll)
                showAll();
        },
        tileRow);
    layout->addWidget(more);
    auto* row = static_cast<QHBoxLayout*>(layout);
    // Equal stretch gives every column the same width. A page of one shot at 3 per page still has
    // four columns: the tile, two placeholders and the closing tile.
    for (int i = 0; i < row->count(); ++i) {
        row->setStretch(i, 1);
        row->itemAt(i)->widget()->setMouseTracking(true);
    }
    update();
}

void RecentStripView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    MenuBackdrop::fillSurface(painter, rect(), Appearance::isDark(this));
}

// Taking presses and releases that land between the tiles keeps them from passing up to the
// parent, where they could count as a click on the menu.
void RecentStripView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void RecentStripView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
