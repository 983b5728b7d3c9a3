#include "KivEditor/EditorWindow/EditorWindow.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/KeyLayout.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace EditorWindowLocal {

// Routes the keys of every editor window: the key table answers ShortcutOverride, so that a
// menu shortcut never fires for a key the editor takes, and acts on the key press that follows;
// other keys go to the canvas unless a text field, a dialog or a Ctrl or Super combination is
// involved.
class EditorKeyRouter final : public QObject {
public:
    using QObject::QObject;

    static void installOnce()
    {
        static EditorKeyRouter* router = nullptr;
        if (!router && qApp) {
            router = new EditorKeyRouter(qApp);
            qApp->installEventFilter(router);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        EditorWindow* window = widget ? EditorWindow::of(widget) : nullptr;
        if (!window || !window->controllerRef || QApplication::activeModalWidget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        EditorWindowController* controller = window->controllerRef;
        const bool textActive = controller->isTextActive();
        const std::optional<EditorKeyCommand> command
            = EditorKeyTable::command(key->key(), EditorWindow::keyText(key), key->modifiers(), textActive);
        if (type == QEvent::ShortcutOverride) {
            if (!command)
                return false;
            key->accept();
            return true;
        }
        if (type == QEvent::KeyRelease && !key->isAutoRepeat())
            lastRelease = { key->key(), key->nativeScanCode(), key->timestamp() };
        if (type == QEvent::KeyPress && command) {
            // A repeat of a held key is still the table's, so that it never reaches the canvas.
            if (!isRepeat(key) || EditorKeyTable::repeatsWhileHeld(*command))
                controller->perform(*command);
            return true;
        }
        // Tool letters typed after a click on a button of the window still reach the canvas.
        QWidget* target = window->keyTarget;
        if (target && widget == QApplication::focusWidget() && widget != target
            && !target->isAncestorOf(widget) && !textActive
            && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            target->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(target, event);
            return true;
        }
        return false;
    }

private:
    // The server repeats a held key as a release and a press with one timestamp. Qt tells them
    // apart by looking for the press when it reads the release; when the press has not been read
    // yet, both come as real ones, so the timestamps are compared here as well.
    bool isRepeat(const QKeyEvent* press) const
    {
        return press->isAutoRepeat()
            || (press->key() == lastRelease.key && press->nativeScanCode() == lastRelease.scanCode
                && press->timestamp() == lastRelease.timestamp && lastRelease.timestamp != 0);
    }

    struct Release {
        int key = 0;
        quint32 scanCode = 0;
        quint64 timestamp = 0;
    };
    Release lastRelease;
};

} // namespace EditorWindowLocal

QPointer<EditorWindow> EditorWindow::lastActive;

EditorWindow::EditorWindow()
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Its menus and dialogs take the window's light or dark colours.
    setAttribute(Qt::WA_WindowPropagation);
    setMinimumSize(760, 480);
    EditorWindowLocal::EditorKeyRouter::installOnce();
}

EditorWindow* EditorWindow::of(const QWidget* widget)
{
    return widget ? qobject_cast<EditorWindow*>(widget->window()) : nullptr;
}

QString EditorWindow::keyText(const QKeyEvent* event)
{
    if (event->nativeScanCode() != 0) {
        if (const std::optional<QString> text = KeyLayout::levelZeroText(event->nativeScanCode());
            text && !text->isEmpty())
            return text->toLower();
    }
    // No keyboard layout to ask (no X server): the key's own name stands in.
    const int key = event->key();
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return QString(QChar(key)).toLower();
    return {};
}

bool EditorWindow::isTextWidget(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

void EditorWindow::applyPalette()
{
    QPalette colors = QApplication::palette();
    const QColor background = Ed::nsBackground().resolve(this);
    const QColor surface = Ed::nsSurface().resolve(this);
    const QColor text = Ed::nsText().resolve(this);
    colors.setColor(QPalette::Window, background);
    colors.setColor(QPalette::Base, background);
    colors.setColor(QPalette::AlternateBase, surface);
    colors.setColor(QPalette::Button, surface);
    colors.setColor(QPalette::WindowText, text);
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::ButtonText, text);
    const QColor muted = Ed::nsTextMuted().resolve(this);
    colors.setColor(QPalette::PlaceholderText, muted);
    // Unavailable menu rows are muted, without the light etching that makes them look bold on dark.
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colors.setColor(QPalette::Disabled, role, muted);
    colors.setColor(QPalette::Disabled, QPalette::Light, background);
    setPalette(colors);
    update();
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    EditorWindowController* controller = controllerRef;
    if (!controller) {
        event->accept();
        return;
    }
    if (!closeDecided && !controller->windowShouldClose()) {
        event->ignore();
        return;
    }
    closeDecided = false;
    event->accept();
    controller->windowWillClose();
}

void EditorWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        lastActive = this;
    QMainWindow::changeEvent(event);
}
