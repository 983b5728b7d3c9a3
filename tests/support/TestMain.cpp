// One main for every test program: each runs against private XDG folders, so no test can read or
// change the settings, history or keyring of the person running it.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Defined by each test program: 0 plain logic, 1 widgets on the offscreen platform, 2 a real X server.
extern const int vantleTestKind;

namespace {

void pointXdgFoldersAt(const QString& root)
{
    const auto set = [&](const char* name, const QString& sub) {
        const QString path = root + '/' + sub;
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    };
    set("HOME", QStringLiteral("home"));
    set("XDG_CONFIG_HOME", QStringLiteral("config"));
    set("XDG_DATA_HOME", QStringLiteral("data"));
    set("XDG_CACHE_HOME", QStringLiteral("cache"));
    set("XDG_PICTURES_DIR", QStringLiteral("home/Pictures"));
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    QTemporaryDir root;
    pointXdgFoldersAt(root.path());

    std::unique_ptr<QCoreApplication> app;
    if (vantleTestKind == 0) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        if (vantleTestKind == 1)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        else if (qEnvironmentVariableIsEmpty("DISPLAY"))
            qFatal("this test needs an X server: run it through 'make test' or set DISPLAY");
        auto gui = std::make_unique<QApplication>(argc, argv);
        gui->setQuitOnLastWindowClosed(false);
        app = std::move(gui);
    }
    app->setApplicationName(QStringLiteral("Vantle"));
    return RUN_ALL_TESTS();
}
