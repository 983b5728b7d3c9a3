#pragma once

#include <QString>

class QWidget;

// Windows that remember where the user left them, under a name of their own, in the settings
// store ("window.frame.<name>"): a remembered frame replaces the one the window was built with.
namespace WindowFrame {

// Restores the frame remembered under `name`, if any, and remembers the window's frame whenever
// it is hidden (closed) from now on. Main thread.
void autosave(QWidget* window, const QString& name);

// Centres a window on the primary screen's available area, its top-left corner kept inside the
// area so that its title bar stays reachable even when the window is larger than the screen. A
// window not shown yet is placed again once the window manager has put its frame around it.
void centre(QWidget* window);

// Marks a window whose frame came from memory: that frame already holds what the window added
// around its content last time (a menu bar), so nothing is added to it again.
void markRestored(QWidget* window);
bool isRestored(const QWidget* window);

} // namespace WindowFrame
