#pragma once

#include "KivKit/Shot/ShotContext.h"

#include <memory>

// The context of one capture, shared by everything that works on that capture, so that the
// focused window's title, which arrives later from a background lookup, still reaches it while the
// overlay is open. Whoever finishes the capture copies `context` out at that moment. Main thread.
class PendingContext {
public:
    explicit PendingContext(ShotContext context = {})
        : context(std::move(context))
    { }

    ShotContext context;
};

using PendingContextPtr = std::shared_ptr<PendingContext>;
