/*
 * Builds a fixed-size top-level window around one view handed in later, passes Return and Enter on
 * to that view, and reports an accepted close through a callback.
 */
#include "KivShell/Onboarding/WelcomeWindow.h"

#include "KivShell/Onboarding/WelcomeView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

WelcomeWindow::WelcomeWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Vantle"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window takes the size of its content.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Qt treats Return and the keypad's Enter as different keys, so each needs its own shortcut.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) }) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (content)
                content->clickPrimary();
        });
    }
}

void WelcomeWindow::setView(WelcomeView* view)
{
    content = view;
    layout()->addWidget(view);
    // The layout runs at once, so that the window already has its final size when the caller
    // centres it.
    layout()->activate();
    adjustSize();
}

void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // An ignored close event leaves the window open, so the callback waits for an accepted one.
    if (event->isAccepted() && willClose)
        willClose();
}
