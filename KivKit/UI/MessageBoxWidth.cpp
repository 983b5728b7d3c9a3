/*
 * Widens message boxes to suit their informative text. follow() puts one watcher on the
 * application, and the watcher calls fit() whenever a message box gets its show event.
 */
#include "KivKit/UI/MessageBoxWidth.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace MessageBoxWidth {

namespace MessageBoxWidthLocal {

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched))
                fit(box);
        return false;
    }
};

} // namespace MessageBoxWidthLocal

void fit(QMessageBox* box)
{
    // Qt gives the label this internal object name; if it is not found, the box keeps its size.
    auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!informative || informative->text().isEmpty())
        return;
    const QFontMetrics metrics(informative->font());
    int widest = 0;
    for (const QString& line : informative->text().split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // A widest line of 320 gives 322, one of 700 gives 500 and wraps.
    const int width = std::min(widest + 2, readingWidth);
    if (informative->minimumWidth() >= width)
        return;
    informative->setMinimumWidth(width);
    box->adjustSize();
}

void follow()
{
    static QObject* watcher = nullptr;
    // Before the application exists this does nothing, so a later call can still install the
    // watcher.
    if (watcher || !qApp)
        return;
    watcher = new MessageBoxWidthLocal::Watcher(qApp);
    qApp->installEventFilter(watcher);
}

} // namespace MessageBoxWidth
