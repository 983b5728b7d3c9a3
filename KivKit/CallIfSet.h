#pragma once

#include <utility>

// Calls an optional closure (a hub field, a callback) when it is set. It takes its own copy, so the
// closure may replace or clear the field it came from while it runs.
template <typename F, typename... Args> void callIfSet(F function, Args&&... args)
{
    if (function)
        function(std::forward<Args>(args)...);
}
