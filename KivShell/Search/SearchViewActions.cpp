/*
 * Carries out what the user does with a result: opening it, moving to it by keyboard, or choosing
 * from its context menu. Double click, Enter and the menu's first item all end in openEntry, which
 * checks the row before using it. Keys arrive from eventFilter, and the value handleKey returns
 * decides whether the event stops there. The menu's contents come from SearchTileRules::menuItems;
 * this code adds the texts and actions.
 */
#include "SearchView.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Search/SearchResultsModel.h"
#include "KivShell/Search/SearchTileRules.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QUrl>

void SearchView::openEntry(int row)
{
    if (row < 0 || row >= resultRows->entries().size())
        return;
    // Copied, as the entry is still needed for the message after the store has been called.
    const HistoryEntry entry = resultRows->entries().at(row);
    if (HistoryStore::shared().open(entry))
        return;
    const auto toast = Kiv::shared().toast;
    // The toast is a function that may be unset, in which case a failed open shows nothing.
    if (toast) {
        toast(Lang::pick(QStringLiteral("File not found"), QStringLiteral("Không tìm thấy tệp")),
            entry.fileURL, KivMood::error);
    }
}

bool SearchView::handleKey(QObject* watched, const QKeyEvent& key)
{
    if (!list || (watched != list && watched != queryField))
        return false;
    // Enter on the numeric keypad carries KeypadModifier, so that one is ignored; Shift or Ctrl
    // leaves the key to the widget.
    const bool plain = !(key.modifiers() & ~Qt::KeypadModifier);
    const QModelIndex current = list->currentIndex();
    // A list can have a current index that is not selected, so both are checked before Enter may
    // open a tile.
    const bool selected = current.isValid() && list->selectionModel()->isSelected(current);
    if (plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
        if (!selected)
            return false;
        openEntry(current.row());
        return true;
    }
    // Down is taken over from the field alone; inside the list it stays with the list's own
    // navigation. A tile already selected keeps its selection, otherwise the first one gets it.
    if (watched == queryField && plain && key.key() == Qt::Key_Down && resultRows->rowCount() > 0) {
        list->setFocus(Qt::TabFocusReason);
        if (!selected)
            list->setCurrentIndex(resultRows->index(0));
        return true;
    }
    return false;
}

void SearchView::showMenu(const QPoint& position)
{
    const QModelIndex index = list->indexAt(position);
    if (!index.isValid() || index.row() >= resultRows->entries().size())
        return;
    // Reveal, copy, source and remove each capture a copy of this entry, so they act on the
    // clicked one whatever happens to the rows while the menu is open.
    const HistoryEntry entry = resultRows->entries().at(index.row());
    const int row = index.row();
    QMenu menu(this);
    for (const SearchTileRules::MenuItem item : SearchTileRules::menuItems(entry)) {
        switch (item) {
        case SearchTileRules::MenuItem::open:
            menu.addAction(Lang::pick(QStringLiteral("Open in editor"), QStringLiteral("Mở trong trình sửa")),
                this, [this, row] { openEntry(row); });
            break;
        case SearchTileRules::MenuItem::reveal:
            menu.addAction(Lang::pick(QStringLiteral("Show in file manager"),
                               QStringLiteral("Hiện trong trình quản lý tệp")),
                this, [entry] { (void)HistoryStore::shared().reveal(entry); });
            break;
        case SearchTileRules::MenuItem::copyImage:
            menu.addAction(Lang::pick(QStringLiteral("Copy image"), QStringLiteral("Chép ảnh")), this,
                [entry] { (void)HistoryStore::shared().copy(entry); });
            break;
        case SearchTileRules::MenuItem::openSource:
            menu.addAction(Lang::pick(QStringLiteral("Open source page"), QStringLiteral("Mở trang nguồn")),
                this, [entry] {
                    QDesktopServices::openUrl(QUrl(entry.sourceURL.value_or(QString()), QUrl::StrictMode));
                });
            break;
        case SearchTileRules::MenuItem::divider:
            menu.addSeparator();
            break;
        case SearchTileRules::MenuItem::remove:
            menu.addAction(
                Lang::pick(QStringLiteral("Remove from history"), QStringLiteral("Xoá khỏi lịch sử")), this,
                [entry] { HistoryStore::shared().remove(entry.id); });
            break;
        }
    }
    // The position is in viewport coordinates, so mapping it through the list would be off by the
    // margins. exec blocks until the menu closes, which keeps the local menu alive for its
    // actions.
    menu.exec(list->viewport()->mapToGlobal(position));
}
