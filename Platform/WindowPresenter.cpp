#include "WindowPresenter.h"

#include <QWidget>

namespace WindowPresenter {

void present(QWidget* window)
{
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPresenter
