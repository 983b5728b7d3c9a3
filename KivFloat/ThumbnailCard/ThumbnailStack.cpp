/*
 * Keeps the open cards in a list from oldest to newest and places them in a column at the bottom
 * right of the frame, the newest lowest. Adding a shot closes the oldest card when the list is
 * full, moves the others up and presents the new one. A card that has faded out calls back through
 * onClose, which removes it from the list and closes the gap.
 */
#include "KivFloat/ThumbnailCard/ThumbnailStack.h"

#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/UI/HUDPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

ThumbnailStack& ThumbnailStack::shared()
{
    // Made on first use and never deleted, so the reference stays valid until the process ends.
    static ThumbnailStack* stack = [] {
        ThumbnailItem::Environment env;
        env.clock = &KitClock::system();
        env.pointer = [] { return QCursor::pos(); };
        env.visibleFrame = [] {
            const QScreen* screen = ScreenGrabber::screenUnderMouse();
            return screen ? screen->availableGeometry() : QRect();
        };
        return new ThumbnailStack(env);
    }();
    return *stack;
}

ThumbnailStack::ThumbnailStack(ThumbnailItem::Environment environment, QObject* parent)
    : QObject(parent)
    , env(std::move(environment))
{ }

QList<ThumbnailItem*> ThumbnailStack::items() const
{
    QList<ThumbnailItem*> result;
    for (const QPointer<ThumbnailItem>& card : cards) {
        if (card)
            result << card.data();
    }
    return result;
}

QPoint ThumbnailStack::slotOrigin(const QRect& frame, const QList<QSize>& sizes, int index)
{
    if (index < 0 || index >= sizes.size())
        return frame.topLeft();
    // Works upwards from the bottom edge. In a frame 1000 high at y 0 with two cards 200 high, the
    // newest has its top at 800 - margin and the older one at 600 - margin - gap.
    int bottom = frame.y() + frame.height() - margin;
    for (int newer = sizes.size() - 1; newer > index; --newer)
        bottom -= sizes.at(newer).height() + gap;
    const QSize size = sizes.at(index);
    return { frame.x() + frame.width() - size.width() - margin, bottom - size.height() };
}

QPoint ThumbnailStack::slotOrigin(int index) const
{
    QList<QSize> sizes;
    // A card that is gone still adds an entry, so that index means the same in both lists.
    for (const QPointer<ThumbnailItem>& card : cards)
        sizes << (card ? card->panel()->size() : QSize());
    return slotOrigin(env.visibleFrame ? env.visibleFrame() : QRect(), sizes, index);
}

void ThumbnailStack::add(const ShotPtr& shot)
{
    if (!shot)
        return;
    // Cards already deleted must not count towards maxCards below.
    cards.removeAll(nullptr);
    auto* item = new ThumbnailItem(shot, env);
    QPointer<ThumbnailStack> self(this);
    item->onClose = [self](ThumbnailItem* closed) {
        if (self)
            self->remove(closed);
    };
    if (cards.size() >= maxCards) {
        // Taken out before it closes, so it holds no slot while fading; its later onClose finds
        // nothing to remove and only lays out the rest.
        const QPointer<ThumbnailItem> oldest = cards.takeFirst();
        if (oldest)
            oldest->close();
    }
    cards << item;
    // Stops short of the new card, which present places itself with its slide-in.
    for (int i = 0; i + 1 < cards.size(); ++i) {
        if (cards.at(i))
            cards.at(i)->moveTo(slotOrigin(i));
    }
    item->present(slotOrigin(int(cards.size()) - 1));
}

void ThumbnailStack::remove(ThumbnailItem* item)
{
    cards.removeAll(QPointer<ThumbnailItem>(item));
    cards.removeAll(nullptr);
    layout();
}

void ThumbnailStack::layout()
{
    for (int i = 0; i < cards.size(); ++i) {
        if (cards.at(i))
            cards.at(i)->moveTo(slotOrigin(i));
    }
}

void ThumbnailStack::closeAll()
{
    // close only schedules the removal, so the list does not change during this loop.
    for (const QPointer<ThumbnailItem>& card : std::as_const(cards)) {
        if (card && !card->isClosed())
            card->close();
    }
}

void ThumbnailStack::raiseAll()
{
    // Raising from oldest to newest leaves the newest card on top.
    for (const QPointer<ThumbnailItem>& card : std::as_const(cards)) {
        if (card && !card->isClosed())
            card->panel()->raise();
    }
}
