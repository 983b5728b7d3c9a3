/*
 * Shows, places and removes the bubble that points at the tray icon. A request is queued to the
 * main thread, where an earlier bubble is removed, a screen is chosen from the icon's rectangle,
 * and a new panel is placed, faded in and given a timer that starts its fade out. hintPanel tracks
 * the current bubble and hintWork its pending timer. Every removal ends in hideHint, which clears
 * both together.
 */
#include "KivShell/MenuRows/StatusMenuController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivShell/MenuRows/StatusHint.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// Animates the panel's opacity to `target`; `done` runs when it has got there.
void fade(HUDPanel* panel, double target, double seconds, std::function<void()> done = {})
{
    // The panel owns the animation, so deleting the panel in mid-fade ends the fade too. No start
    // value is set: the fade begins at the opacity the panel has at that moment.
    auto* animation = new QPropertyAnimation(panel, "windowOpacity", panel);
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setEndValue(target);
    // The panel is also the connection's context, so `done` is not called once the panel is
    // destroyed.
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, panel, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

HUDPanel* StatusMenuController::hint() const
{
    return hintPanel;
}

void StatusMenuController::showHint(double seconds)
{
    // The shared controller lives for the whole process.
    MainQueue::async([this, seconds] { presentHint(seconds); });
}

std::optional<QRect> StatusMenuController::hintAnchor() const
{
    if (!trayIcon)
        return std::nullopt;
    // Tray hosts that show the icon through D-Bus never tell where it is.
    const QRect geometry = trayIcon->geometry();
    // An unknown position comes back as an empty rectangle, which is turned into "none" here.
    if (geometry.width() <= 0)
        return std::nullopt;
    return geometry;
}

QScreen* StatusMenuController::hintScreen(const std::optional<QRect>& anchor) const
{
    if (anchor) {
        // The first screen that touches the icon wins. Without an anchor or a match it is the
        // primary screen, which is null when no screen is connected.
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->geometry().intersects(*anchor))
                return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

void StatusMenuController::presentHint(double seconds)
{
    // The old timer must go along with the old bubble, or it would fade out the new one early.
    hideHint();
    const std::optional<QRect> anchor = hintAnchor();
    QScreen* screen = hintScreen(anchor);
    if (!screen)
        return;
    const QRectF visible = screen->availableGeometry();

    QPointer<StatusMenuController> self(this);
    auto* view = new MenuBarHintView(120, [self] {
        if (self)
            self->hideHint();
    });
    auto* panel = new HUDPanel(view, HUDPanel::statusBarLevel, false);
    Appearance::setScheme(panel, nsAppearance(AppSettings::shared().editorAppearance()));
    // The anchor and the screen area are copied, so a later placement reuses the values from the
    // time of showing. The panel is fitted first because the placement depends on its size.
    const auto place = [panel, view, anchor, visible] {
        panel->fitToContent();
        const HintPlacement placement = HintPlacement::compute(
            anchor ? std::optional<QRectF>(QRectF(*anchor)) : std::nullopt, visible, QSizeF(panel->size()));
        view->setArrowX(placement.arrowX);
        panel->move(placement.origin.toPoint());
    };
    place();
    // A new language changes the text and so the width: the bubble is placed again.
    connect(view, &MenuBarHintView::textChanged, panel, place);

    // Made transparent before it is shown, so that it does not flash up at full opacity.
    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    fade(panel, 1, hintFadeInSeconds);
    hintPanel = panel;
    // The time counts from the start of the fade in: with 4 seconds, the fade out starts at 4 and
    // the bubble is gone at about 4.25.
    hintWork = MainQueue::afterSeconds(seconds, [self] {
        if (self)
            self->fadeOutHint();
    });
}

void StatusMenuController::fadeOutHint()
{
    hintWork.cancel();
    hintWork = {};
    if (!hintPanel)
        return;
    // Remembers which bubble this fade belongs to, for the comparison when it ends.
    QPointer<HUDPanel> panel = hintPanel;
    QPointer<StatusMenuController> self(this);
    fade(panel, 0, hintFadeOutSeconds, [self, panel] {
        // A bubble shown in the meantime is not this one and stays.
        if (self && panel && self->hintPanel == panel)
            self->hideHint();
    });
}

void StatusMenuController::hideHint()
{
    hintWork.cancel();
    hintWork = {};
    if (HUDPanel* panel = hintPanel) {
        // This can run inside the view's own callback or the panel's animation signal, so the
        // panel is only hidden now and deleted later from the event loop.
        hintPanel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
}
