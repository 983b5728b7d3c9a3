// A second process for tests: a later launch of the application handing over its arguments, or
// another application with a window of its own.
//
//   VantleTestPeer handoff <socket path> <arguments…>   exit 0 when the running instance took them,
//                                                        3 when this process became the instance
//   VantleTestPeer window <title>                        shows a window until it is killed
#include "Platform/SingleInstance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "handoff") == 0) {
        QCoreApplication app(argc, argv);
        const QStringList arguments = app.arguments().mid(3);
        SingleInstance instance(app.arguments().at(2));
        const SingleInstance::Role role
            = instance.start(SingleInstance::urlsFromArguments(arguments, QDir::currentPath()));
        return role == SingleInstance::Role::handedOff ? 0 : 3;
    }
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("VantlePeer"));
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(argv[2]));
        window.resize(320, 200);
        window.show();
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    std::fprintf(stderr, "usage: VantleTestPeer handoff <socket> <arguments…> | window <title>\n");
    return 2;
}
