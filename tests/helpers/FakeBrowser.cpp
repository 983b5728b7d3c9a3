// A window shaped like a browser's for the accessibility tests: an application with a browser's
// name, a main window whose toolbar holds an editable address entry, and a page below it. The
// test runs it with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, so that Qt puts it on the accessibility
// bus as a browser puts itself there.
//
//   FakeBrowser <application name> <address>   the address bar shows <address>
//   FakeBrowser <application name> -           a window with a toolbar but no address bar
//
// Prints "ready" once its window is shown. Runs until it is killed.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: FakeBrowser <application name> <address>|-\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(argv[1]));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Example Domain — ") + QString::fromUtf8(argv[1]));
    auto* toolbar = window.addToolBar(QStringLiteral("Navigation"));
    auto* back = new QToolButton;
    back->setText(QStringLiteral("Back"));
    toolbar->addWidget(back);
    if (std::strcmp(argv[2], "-") != 0) {
        auto* address = new QLineEdit(QString::fromUtf8(argv[2]));
        address->setAccessibleName(QStringLiteral("Search or enter address"));
        toolbar->addWidget(address);
    }
    // The page has an editable field of its own, outside any toolbar: never the address.
    auto* page = new QWidget;
    auto* search = new QLineEdit(QStringLiteral("https://page.example/not-the-address"), page);
    search->move(20, 40);
    new QLabel(QStringLiteral("Example Domain"), page);
    window.setCentralWidget(page);
    window.resize(800, 500);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
