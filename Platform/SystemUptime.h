#pragma once

// Seconds since the system started (the clock of /proc/uptime), for timing across processes.
namespace SystemUptime {
double seconds();
}
