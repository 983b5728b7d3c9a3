// Another application that takes drops, for the thumbnail card's drag-out test.
//
//   DropTarget accept|refuse
//
// Shows a 300 × 300 window at (100, 100) and prints "ready" once it is on screen, and "enter" the
// first time a drag comes over it. A drop is accepted (copy) or refused; an accepted drop prints
// "drop", then one "url <url>" line per URL and one "type <mime> <bytes> <md5>" line per format it
// carries, and the program ends.
#include <QApplication>
#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class Target : public QWidget {
public:
    explicit Target(bool accept)
        : accepting(accept)
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, accept ? Qt::green : Qt::red);
        setPalette(palette);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!entered) {
            entered = true;
            std::printf("enter\n");
            std::fflush(stdout);
        }
        if (!accepting) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!accepting) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!accepting) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        std::printf("drop\n");
        for (const QUrl& url : event->mimeData()->urls())
            std::printf("url %s\n", url.toString().toUtf8().constData());
        for (const QString& format : event->mimeData()->formats()) {
            const QByteArray data = event->mimeData()->data(format);
            std::printf("type %s %lld %s\n", format.toUtf8().constData(), static_cast<long long>(data.size()),
                QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().constData());
        }
        std::fflush(stdout);
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        QTimer::singleShot(300, this, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
    }

private:
    bool accepting;
    bool entered = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Target target(argc < 2 || std::strcmp(argv[1], "refuse") != 0);
    target.setGeometry(100, 100, 300, 300);
    target.show();
    return app.exec();
}
