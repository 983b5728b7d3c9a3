#pragma once

#include <QString>

class QWidget;

// Windows that remember where the user left them, under a name of their own, in the settings
// store ("window.frame.<name>"): a remembered frame replaces the one the window was built with.
namespace WindowFrame {

// Restores the frame remembered under `name`, if any, and remembers the window's frame whenever
// it is hidden (closed) from now on. Main thread.
void autosave(QWidget* window, const QString& name);

} // namespace WindowFrame
