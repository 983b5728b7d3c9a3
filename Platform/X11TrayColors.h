#pragma once

#include <QColor>

#include <optional>

// The colours the system tray asks its icons to use, where the tray host publishes them (the
// _NET_SYSTEM_TRAY_COLORS property of the tray's manager window). Main thread; none without an X
// server, without a tray or when the tray says nothing.
namespace X11TrayColors {

// The colour for icons drawn in the tray's normal (foreground) colour.
std::optional<QColor> foreground();

} // namespace X11TrayColors
