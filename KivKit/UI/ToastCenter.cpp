#include "KivKit/UI/ToastCenter.h"

#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastView.h"

#include <QCoreApplication>
#include <QPropertyAnimation>

ToastCenter& ToastCenter::shared()
{
    static ToastCenter* instance = new ToastCenter(KitClock::system());
    return *instance;
}

ToastCenter::ToastCenter(KitClock& clock, QObject* parent)
    : QObject(parent)
    , clock(clock)
{ }

ToastCenter::~ToastCenter()
{
    work.cancel();
    delete toastPanel.data();
}

void ToastCenter::show(const QString& title, const std::optional<QString>& subtitle, KivMood mood,
    double duration, const std::optional<QString>& actionTitle, std::function<void()> action,
    const std::optional<QString>& secondaryTitle, std::function<void()> secondary)
{
    Request request { title, subtitle, mood, duration, actionTitle, std::move(action), secondaryTitle,
        std::move(secondary) };
    // Always queued, also on the main thread, so toasts keep the order of the calls.
    QMetaObject::invokeMethod(
        this, [this, request = std::move(request)]() mutable { present(std::move(request)); },
        Qt::QueuedConnection);
}

void ToastCenter::present(Request request)
{
    dismiss();
    const double duration = request.duration;
    QPointer<ToastCenter> self(this);
    ToastView::Handlers handlers;
    // A button's closure runs after the click has returned, from a copy of its own: it may open a
    // modal prompt, and the toast (with the handlers that hold the closure) may be gone long
    // before that prompt closes.
    const auto runAfterClick = [](const std::function<void()>& closure) {
        if (closure)
            QMetaObject::invokeMethod(qApp, closure, Qt::QueuedConnection);
    };
    handlers.action = [self, action = request.action, runAfterClick] {
        if (self)
            self->dismiss();
        runAfterClick(action);
    };
    handlers.secondary = [self, secondary = request.secondary, runAfterClick] {
        if (self)
            self->dismiss();
        runAfterClick(secondary);
    };
    handlers.close = [self] {
        if (self)
            self->dismiss();
    };
    // A card that is going away may still report the pointer leaving it; only the card on
    // screen may move the hide.
    auto card = std::make_shared<QPointer<HUDPanel>>();
    handlers.hover = [self, duration, card](bool hovering) {
        if (self && *card && self->toastPanel == *card)
            self->setHovering(hovering, duration);
    };
    ToastView::Content content { request.title, request.subtitle, request.mood, duration, request.actionTitle,
        request.secondaryTitle };
    auto* view = new ToastView(std::move(content), std::move(handlers), clock);

    auto* panel = new HUDPanel(view, level, false);
    // Named by what it says, for the window list and assistive tools.
    panel->setWindowTitle(request.title);
    *card = panel;
    panel->placeBottomRight(margin);
    panel->setWindowOpacity(0);
    panel->show();
    auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    toastPanel = panel;
    scheduleHide(duration);
}

void ToastCenter::dismiss()
{
    work.cancel();
    if (!toastPanel)
        return;
    HUDPanel* panel = toastPanel;
    toastPanel = nullptr;
    panel->hide();
    // A button of this toast may be running right now; let it return first.
    panel->deleteLater();
}

void ToastCenter::setHovering(bool hovering, double duration)
{
    if (hovering)
        work.cancel();
    else
        scheduleHide(0.5 * duration);
}

void ToastCenter::scheduleHide(double seconds)
{
    work.cancel();
    QPointer<ToastCenter> self(this);
    work = clock.after(seconds, [self] {
        if (self)
            self->dismiss();
    });
}
