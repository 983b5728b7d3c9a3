#include "KivPlus/Shared/PlusWindow.h"

#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowPresenter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

QList<PlusWindow*>& PlusWindow::list()
{
    static QList<PlusWindow*> windows;
    return windows;
}

const QList<PlusWindow*>& PlusWindow::openWindows()
{
    return list();
}

PlusWindow* PlusWindow::find(const QString& identifier)
{
    for (PlusWindow* window : std::as_const(list())) {
        if (!window->identifier().isEmpty() && window->identifier() == identifier)
            return window;
    }
    return nullptr;
}

PlusWindow::PlusWindow(const QString& identifier, bool resizable)
    : QWidget(nullptr, Qt::Window)
    , resizableWindow(resizable)
{
    setObjectName(identifier);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    applyAppearance();
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this, [this](const QVariant& key) {
        if (key.toString() == AppSettings::Keys::editorAppearance)
            applyAppearance();
    });
}

void PlusWindow::applyAppearance()
{
    Appearance::setScheme(this, nsAppearance(AppSettings::shared().editorAppearance()));
    update();
}

void PlusWindow::setContent(QWidget* widget, int width, int height)
{
    if (root) {
        layout()->removeWidget(root);
        root->deleteLater();
    }
    root = widget;
    if (widget)
        layout()->addWidget(widget);
    const QSize size(std::max(1, width), std::max(1, height));
    if (resizableWindow) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        setFixedSize(size);
    }
}

void PlusWindow::bringForward()
{
    WindowPresenter::present(this);
}

PlusWindow* PlusWindow::present(
    const QString& identifier, const QString& title, bool resizable, QWidget* root, int width, int height)
{
    if (PlusWindow* open = find(identifier)) {
        open->setContent(root, width, height);
        open->setWindowTitle(title);
        open->bringForward();
        return open;
    }
    auto* window = new PlusWindow(identifier, resizable);
    window->setWindowTitle(title);
    window->setContent(root, width, height);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    list().append(window);
    window->bringForward();
    return window;
}

void PlusWindow::closeEvent(QCloseEvent* event)
{
    // Taken out first, so that a handler that presents the same tool again gets a new window.
    const std::function<void()> handler = std::exchange(onClose, {});
    list().removeAll(this);
    if (handler)
        handler();
    event->accept();
    deleteLater();
}

void PlusWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::background().resolve(this));
}
