#include "KivKit/UI/WindowFrame.h"

#include "Platform/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowFrameLocal {

QString keyFor(const QString& name)
{
    return QStringLiteral("window.frame.") + name;
}

class Keeper : public QObject {
public:
    Keeper(QWidget* window, QString name)
        : QObject(window)
        , key(keyFor(name))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Written when the window goes (closing hides it), not on every step of a drag.
        if (event->type() == QEvent::Hide)
            UserDefaults::standard().setData(key, static_cast<QWidget*>(watched)->saveGeometry());
        return false;
    }

private:
    QString key;
};

// Where a frame of `size` goes in `area`: centred, its top-left corner inside the area.
QPoint centredIn(const QRect& area, const QSize& size)
{
    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return at;
}

// Before the first show nobody knows the window manager's title bar, and a window placed at the
// area's top would get it above the screen. Once the window is on screen with its frame, its
// frame is placed again.
class FramePlacer : public QObject {
public:
    explicit FramePlacer(QWidget* window)
        : QObject(window)
        , window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::Show && window->windowHandle())
            window->windowHandle()->installEventFilter(this);
        else if (watched == window->windowHandle() && event->type() == QEvent::Expose) {
            window->windowHandle()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { placeOnce(); });
        }
        return false;
    }

private:
    void placeOnce()
    {
        const QScreen* screen = window->screen();
        const QRect frame = window->frameGeometry();
        // The window manager tells its frame a moment after the window appears; a window without
        // one is left alone after a short wait.
        if (frame == window->geometry() && ++attempts < 10) {
            QTimer::singleShot(50, this, [this] { placeOnce(); });
            return;
        }
        if (screen && frame != window->geometry()) {
            const QRect area = screen->availableGeometry();
            // Only a frame that reaches out of the area moves: a window the user already moved
            // stays where it is.
            if (!area.contains(frame.topLeft()))
                window->move(centredIn(area, frame.size()).x(), std::max(frame.top(), area.top()));
        }
        deleteLater();
    }

    QWidget* window;
    int attempts = 0;
};

} // namespace WindowFrameLocal

namespace WindowFrame {

void autosave(QWidget* window, const QString& name)
{
    if (const std::optional<QByteArray> frame
        = UserDefaults::standard().dataValue(WindowFrameLocal::keyFor(name))) {
        if (window->restoreGeometry(*frame))
            markRestored(window);
    }
    new WindowFrameLocal::Keeper(window, name);
}

void centre(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    window->move(WindowFrameLocal::centredIn(screen->availableGeometry(), size));
    if (!window->isVisible())
        new WindowFrameLocal::FramePlacer(window);
}

void markRestored(QWidget* window)
{
    window->setProperty("kivFrameRestored", true);
}

bool isRestored(const QWidget* window)
{
    return window->property("kivFrameRestored").toBool();
}

} // namespace WindowFrame
