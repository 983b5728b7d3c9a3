#include "KivFloat/ThumbnailCard/ThumbnailCountdown.h"

#include <algorithm>

ThumbnailCountdown::Step ThumbnailCountdown::tick(bool pointerInside)
{
    double from = left;
    if (pointerInside == inside) {
        if (inside)
            return Step::held;
    } else {
        inside = pointerInside;
        if (inside)
            return Step::held;
        from = std::max(left, 2.5);
    }
    left = from - tickSeconds;
    // Tenths of 0.2 do not add up exactly in binary: the 25th tick must end the count.
    if (left <= 1e-9) {
        left = std::min(left, 0.0);
        return Step::finished;
    }
    return Step::counted;
}
