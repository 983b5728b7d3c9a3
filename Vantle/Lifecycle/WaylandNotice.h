#pragma once

#include <QString>

#include <functional>

// The one-time word to the user when Vantle runs through XWayland: it reaches an X server, but the
// screen it could grab holds only X11 windows and its shortcuts fire only while an X11 window has
// the focus. Capture then counts as not granted (the explainer shows); this says why.
namespace WaylandNotice {

using Toast = std::function<void(const QString& title, const QString& subtitle)>;

// When the session is Wayland, logs it and shows the toast, once per process; true when it did.
bool showIfNeeded(const Toast& toast);

QString title();
QString subtitle();

} // namespace WaylandNotice
