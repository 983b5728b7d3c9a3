/*
 * Reads seconds since boot, suspended time included, falling back to CLOCK_MONOTONIC, which leaves
 * suspended time out.
 */
#include "SystemUptime.h"

#include <ctime>

namespace SystemUptime {

double seconds()
{
    timespec now {};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace SystemUptime
