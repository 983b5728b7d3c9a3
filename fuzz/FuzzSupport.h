#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

// What every fuzz target needs once per process: an application object (settings and stores look
// at the standard folders, so these point at a private temporary folder first) and that folder.
namespace FuzzSupport {

inline QString scratchFolder()
{
    // Lives as long as the process and is removed at its end, so that neither the folder nor the
    // object is left behind (the leak check sees every allocation that is not reachable at exit).
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantle-fuzz-XXXXXX"));
    return dir.path();
}

// Plain: no display needed. Gui: images and fonts (on Qt's offscreen platform).
template <typename Application = QCoreApplication> void startApplication()
{
    static int argc = 1;
    static char name[] = "vantle-fuzz";
    static char* argv[] = { name, nullptr };
    static const bool started = [] {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        const QByteArray home = QFile::encodeName(scratchFolder());
        qputenv("XDG_CONFIG_HOME", home + "/config");
        qputenv("XDG_DATA_HOME", home + "/data");
        qputenv("XDG_CACHE_HOME", home + "/cache");
        new Application(argc, argv);
        return true;
    }();
    (void)started;
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace FuzzSupport
