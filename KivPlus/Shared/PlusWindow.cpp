#include "KivPlus/Shared/PlusWindow.h"

#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowPresenter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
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
    QSize size(std::max(1, width), std::max(1, height));
    // A window shown before carries the menu bar above its content already: the size asked for is
    // the content's, so the bar comes on top of it (a new window gets its room when the bar comes).
    if (const QWidget* bar = layout()->menuBar())
        size.rheight() += bar->sizeHint().height();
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

QShortcut* PlusWindow::toolShortcut(const QKeyEvent& key) const
{
    if (!root)
        return nullptr;
    // Qt's own shortcut lookup also tries a keypad key as the plain one (Ctrl+Enter).
    const QKeySequence pressed(key.keyCombination());
    const QKeySequence plain(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    for (QShortcut* shortcut : root->findChildren<QShortcut*>()) {
        const auto* owner = qobject_cast<QWidget*>(shortcut->parent());
        if (!shortcut->isEnabled() || !owner || !owner->isVisible())
            continue;
        const QWidget* focus = focusWidget();
        const bool focusInOwner = focus && (focus == owner || owner->isAncestorOf(focus));
        if ((shortcut->context() == Qt::WidgetShortcut && focus != owner)
            || (shortcut->context() == Qt::WidgetWithChildrenShortcut && !focusInOwner))
            continue;
        for (const QKeySequence& bound : shortcut->keys()) {
            if (bound == pressed || bound == plain)
                return shortcut;
        }
    }
    return nullptr;
}

bool PlusWindow::event(QEvent* event)
{
    // The window also carries the application's menu bar, whose items keep keys of their own and
    // stay enabled until their menu is first opened (Edit's "Paste Image on Top" is Ctrl+V). Qt runs
    // neither of two shortcuts that tie, so a key the tool binds would do nothing; claimed here, it
    // comes back as a key press and the tool's own shortcut runs.
    if (event->type() == QEvent::ShortcutOverride && toolShortcut(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void PlusWindow::keyPressEvent(QKeyEvent* event)
{
    QShortcut* shortcut = toolShortcut(*event);
    if (!shortcut) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() || shortcut->autoRepeat())
        emit shortcut->activated();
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
