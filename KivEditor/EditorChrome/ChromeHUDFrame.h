#pragma once

#include <QWidget>

// The ground of the floating readouts over the canvas: a rounded rectangle of the editor's
// background at 92 % with a 1-px line around it.
namespace ChromeHUDFrame {

void paint(QWidget* widget, double radius);

} // namespace ChromeHUDFrame
