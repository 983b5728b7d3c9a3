#pragma once

// Whether the X server has put its monitors to sleep through DPMS (Display Power Management
// Signaling). Any thread.
namespace X11DisplayPower {

// DPMS is on and the monitors are in standby, suspend or off. False without an X server, without
// the extension, or while DPMS is switched off (the monitors then never sleep).
bool asleep();

} // namespace X11DisplayPower
