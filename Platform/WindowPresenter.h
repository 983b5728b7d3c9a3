#pragma once

class QWidget;

// Brings one of the application's titled windows to the user: shown, back from the taskbar when it
// was minimised (Qt counts a minimised window as visible, so show() alone leaves it there), in
// front and with the keyboard. Every "show" of a window goes through here. Main thread.
namespace WindowPresenter {

void present(QWidget* window);

} // namespace WindowPresenter
