#include "KivShell/Support/ShellWarmup.h"

#include "Platform/MainQueue.h"

namespace {

void call(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

ShellWarmup& ShellWarmup::shared()
{
    static ShellWarmup warmup;
    return warmup;
}

void ShellWarmup::run()
{
    if (done)
        return;
    done = true;
    call(steps.prewarmStatusMenu);
    // The steps are read when each runs, so a view that registers late is still warmed.
    afterDelayWithoutPopup([this] {
        call(steps.prewarmSettings);
        afterDelayWithoutPopup([this] {
            const auto visible = steps.homeWindowVisible;
            if (visible && visible())
                return;
            call(steps.prewarmHome);
        });
    });
}

void ShellWarmup::afterDelayWithoutPopup(std::function<void()> step)
{
    // Laying a window out off screen still shows and hides it, and that closes an open menu
    // under the user's pointer, so a step waits for the menu to go.
    MainQueue::afterSeconds(stepDelaySeconds, [this, step = std::move(step)] {
        if (steps.popupOpen && steps.popupOpen())
            afterDelayWithoutPopup(step);
        else
            step();
    });
}
