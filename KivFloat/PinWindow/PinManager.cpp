/*
 * Keeps the list of open pins and acts on them by id. pin() makes a window, wires its callbacks
 * back to the manager and shows it; a closing window fades out first and then reports through
 * onClose to windowClosed(), which drops and deletes it. The windows have no parent and the list
 * holds QPointers, so entries can be null and each loop tests them.
 */
#include "KivFloat/PinWindow/PinManager.h"

#include "KivFloat/ThumbnailCard/ThumbnailStack.h"
#include "KivKit/Notifications.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QScreen>

PinManager& PinManager::shared()
{
    static PinManager* manager = [] {
        Environment env;
        env.visibleFrame = [] {
            QScreen* screen = ScreenGrabber::screenUnderMouse();
            // The fixed rectangle stands in when no screen is found, so that the placement still
            // has an area to work with.
            return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1280, 800);
        };
        env.raised = [] { ThumbnailStack::shared().raiseAll(); };
        return new PinManager(std::move(env));
    }();
    return *manager;
}

PinManager::PinManager(Environment environment, QObject* parent)
    : QObject(parent)
    , env(std::move(environment))
{
    // The titles are set again before the change is posted, so that listeners already find the new
    // ones.
    NotificationCenter::defaultCenter().observe(KivLanguageDidChange, this, [this](const QVariant&) {
        for (const QPointer<PinWindow>& window : std::as_const(open))
            if (window)
                window->setWindowTitle(window->title());
        postChange();
    });
}

void PinManager::pin(const QImage& image, double scale)
{
    if (!MainQueue::isMainThread()) {
        QPointer<PinManager> self(this);
        MainQueue::async([self, image, scale] {
            if (self)
                self->pin(image, scale);
        });
        return;
    }
    // Tested before the number is raised, so a null image uses up no number.
    if (image.isNull())
        return;
    ++lastNumber;
    auto* window = new PinWindow(image, lastNumber, std::max(1.0, scale), env.window);
    QPointer<PinManager> self(this);
    // The callbacks are set before the window is listed and shown, and hold a QPointer because the
    // window is not owned by the manager and may outlive it.
    window->onClose = [self](PinWindow* closed) {
        if (self)
            self->windowClosed(closed);
    };
    window->onChange = [self] {
        if (self)
            self->postChange();
    };
    window->onCloseAll = [self] {
        if (self)
            self->closeAll();
    };
    open << window;
    window->showIn(env.visibleFrame ? env.visibleFrame() : QRectF(0, 0, 1280, 800));
    if (env.raised)
        env.raised();
    postChange();
}

void PinManager::windowClosed(PinWindow* window)
{
    // Null entries are swept out along with the closed window.
    open.removeIf([window](const QPointer<PinWindow>& w) { return !w || w == window; });
    // This runs inside a callback of the window itself, so deletion has to wait until control is
    // back in the event loop.
    if (window)
        window->deleteLater();
    postChange();
}

void PinManager::postChange()
{
    NotificationCenter::defaultCenter().post(KivFloatPinsDidChange);
}

void PinManager::closeAll()
{
    // Works on a copy, because a window that reports its closing removes itself from `open`, which
    // would upset the loop.
    const QList<QPointer<PinWindow>> all = open;
    for (const QPointer<PinWindow>& window : all)
        if (window)
            window->closePin();
}

QList<PinWindow*> PinManager::windows() const
{
    QList<PinWindow*> result;
    for (const QPointer<PinWindow>& window : open)
        if (window)
            result << window.data();
    return result;
}

PinWindow* PinManager::find(const QUuid& id) const
{
    for (const QPointer<PinWindow>& window : open)
        if (window && window->pinID == id)
            return window.data();
    return nullptr;
}

QList<PinManager::Entry> PinManager::list() const
{
    QList<Entry> entries;
    for (PinWindow* window : windows())
        entries << Entry { window->pinID, window->title() };
    return entries;
}

void PinManager::close(const QUuid& id)
{
    // An unknown id is ignored. The pin stays listed until its fade-out ends and windowClosed()
    // runs.
    if (PinWindow* window = find(id))
        window->closePin();
}

bool PinManager::isLocked(const QUuid& id) const
{
    const PinWindow* window = find(id);
    return window && window->isLocked();
}

void PinManager::setLocked(const QUuid& id, bool locked)
{
    if (PinWindow* window = find(id))
        window->setLocked(locked);
}

void PinManager::setOpacity(const QUuid& id, double opacity)
{
    if (PinWindow* window = find(id))
        window->setOpacity(opacity);
}

void PinManager::bringToFront(const QUuid& id)
{
    if (PinWindow* window = find(id)) {
        window->show();
        window->raise();
        if (env.raised)
            env.raised();
    }
}

std::optional<std::pair<QImage, double>> PinManager::image(const QUuid& id) const
{
    if (const PinWindow* window = find(id))
        return std::pair { window->image, window->scale };
    // No value means that no open pin has this id.
    return std::nullopt;
}
