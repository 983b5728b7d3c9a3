#include "KivShell/ShellWarmup.h"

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
    MainQueue::afterSeconds(stepDelaySeconds, [this] {
        call(steps.prewarmSettings);
        MainQueue::afterSeconds(stepDelaySeconds, [this] {
            const auto visible = steps.homeWindowVisible;
            if (visible && visible())
                return;
            call(steps.prewarmHome);
        });
    });
}
