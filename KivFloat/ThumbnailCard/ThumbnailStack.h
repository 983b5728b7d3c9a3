#pragma once

#include "KivFloat/ThumbnailCard/ThumbnailItem.h"
#include "KivKit/Shot/Shot.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

// The cards in the bottom-right corner of the screen under the pointer: at most four, the newest
// lowest, older ones stacked upwards 10 points apart, 20 points in from the visible frame's right
// and bottom edges. Main thread.
class ThumbnailStack : public QObject {
    Q_OBJECT
public:
    static ThumbnailStack& shared();
    explicit ThumbnailStack(ThumbnailItem::Environment environment, QObject* parent = nullptr);

    static constexpr int gap = 10;
    static constexpr int margin = 20;
    static constexpr int maxCards = 4;

    void add(const ShotPtr& shot);
    void closeAll();
    // The top-left corner of the card at `index` (oldest first), laid out on the screen under the
    // pointer now.
    QPoint slotOrigin(int index) const;
    void remove(ThumbnailItem* item);
    // Puts every card above the other floating windows again (a new pin came up over them).
    void raiseAll();

    // The cards, oldest first.
    QList<ThumbnailItem*> items() const;

    // The slot rule alone: sizes of the cards, oldest first, in `frame` (top-left coordinates).
    static QPoint slotOrigin(const QRect& frame, const QList<QSize>& sizes, int index);

private:
    void layout();

    ThumbnailItem::Environment env;
    QList<QPointer<ThumbnailItem>> cards;
};
