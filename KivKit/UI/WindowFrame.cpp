#include "KivKit/UI/WindowFrame.h"

#include "Platform/UserDefaults.h"

#include <QEvent>
#include <QWidget>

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
        = UserDefaults::standard().dataValue(WindowFrameLocal::keyFor(name)))
        window->restoreGeometry(*frame);
    new WindowFrameLocal::Keeper(window, name);
}

} // namespace WindowFrame
