#include "KivKit/UI/WindowFrame.h"

#include "Platform/UserDefaults.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size().expandedTo(window->size());
    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    window->move(at);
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
