#pragma once

#include <QString>

// A notification of the desktop (org.freedesktop.Notifications on the session bus), for messages
// that must reach the user when the application has no window of its own to show them in.
// Needs the application object (a QCoreApplication is enough).
namespace DesktopNotification {

// Shows the notification; false when there is no session bus or no notification service answered.
bool show(const QString& appName, const QString& summary, const QString& body);

} // namespace DesktopNotification
