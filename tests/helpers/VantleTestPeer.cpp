// A second process for tests: a later launch of the application handing over its arguments, a
// running instance that prints what it receives, or another application with a window of its own.
//
//   VantleTestPeer handoff <socket path> [--timeout=ms] <arguments…>
//        exit 0 when the running instance took them, 3 when this process became the instance,
//        4 when a running instance did not take them (the reason on standard error), 5 alone
//   VantleTestPeer serve <socket path>      becomes the instance, prints "ready" and then every
//                                           link it receives, one per line, until it is killed
//   VantleTestPeer serve-late <socket path> <ms>   the same, but takes that long after taking the
//                                           lock before it serves (as a busy start does), and
//                                           prints only the links
//   VantleTestPeer serve-then-end <socket path> <ms>   as serve, but once it has printed the first
//                                           link it says it is ending and takes that long to end
//   VantleTestPeer window <title>           shows a window until it is killed
//   VantleTestPeer paste <file>             writes the clipboard's image to the file as PNG;
//                                           exit 0 when there was one, 1 when not
#include "Platform/SingleInstance.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "handoff") == 0) {
        // No application object: this is how the program's own early start hands over.
        QStringList arguments;
        int timeout = 0;
        for (int i = 3; i < argc; ++i) {
            if (std::strncmp(argv[i], "--timeout=", 10) == 0)
                timeout = std::atoi(argv[i] + 10);
            else
                arguments << QString::fromLocal8Bit(argv[i]);
        }
        SingleInstance instance(QString::fromLocal8Bit(argv[2]));
        if (timeout > 0)
            instance.setReplyTimeout(timeout);
        switch (instance.start(SingleInstance::urlsFromArguments(arguments, QDir::currentPath()))) {
        case SingleInstance::Role::handedOff:
            return 0;
        case SingleInstance::Role::primary:
            return 3;
        case SingleInstance::Role::refused:
            std::fprintf(stderr, "refused %d\n", int(instance.failure()));
            return 4;
        case SingleInstance::Role::alone:
            return 5;
        }
        return 2;
    }
    const bool endsAfterFirst = argc >= 4 && std::strcmp(argv[1], "serve-then-end") == 0;
    if ((argc >= 3 && std::strcmp(argv[1], "serve") == 0) || endsAfterFirst) {
        SingleInstance instance(QString::fromLocal8Bit(argv[2]));
        if (instance.start({}) != SingleInstance::Role::primary)
            return 3;
        QCoreApplication app(argc, argv);
        instance.serve();
        const auto endingMs = endsAfterFirst ? static_cast<unsigned long>(std::atoi(argv[3])) : 0;
        QObject::connect(&instance, &SingleInstance::received, [&instance, endsAfterFirst, endingMs] {
            for (const QUrl& url : instance.takePending())
                std::printf("%s\n", url.toEncoded().constData());
            if (endsAfterFirst) {
                instance.announceEnding();
                std::printf("ending\n");
            }
            std::fflush(stdout);
            if (endsAfterFirst) {
                // A slow end, as saving many open documents is; the lock goes with the process.
                QThread::msleep(endingMs);
                std::_Exit(0);
            }
        });
        // Ready once the event loop has turned twice: the instance says it serves from then on.
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, [] {
                std::printf("ready\n");
                std::fflush(stdout);
            });
        });
        return app.exec();
    }
    if (argc >= 4 && std::strcmp(argv[1], "serve-late") == 0) {
        SingleInstance instance(QString::fromLocal8Bit(argv[2]));
        if (instance.start({}) != SingleInstance::Role::primary)
            return 3;
        QThread::msleep(static_cast<unsigned long>(std::atoi(argv[3])));
        QCoreApplication app(argc, argv);
        instance.serve();
        QObject::connect(&instance, &SingleInstance::received, [&instance] {
            for (const QUrl& url : instance.takePending())
                std::printf("%s\n", url.toEncoded().constData());
            std::fflush(stdout);
        });
        return app.exec();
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
    if (argc >= 3 && std::strcmp(argv[1], "paste") == 0) {
        QApplication app(argc, argv);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (!data || !data->hasImage())
            return 1;
        const QImage image = qvariant_cast<QImage>(data->imageData());
        return !image.isNull() && image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr,
        "usage: VantleTestPeer handoff <socket> <arguments…> | serve <socket> | window <title> | paste "
        "<file>\n");
    return 2;
}
