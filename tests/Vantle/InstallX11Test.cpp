// `cmake --install` into a prefix gives a program that runs from there: the launcher finds the full
// program in the prefix's private program folder, the desktop entry and its icon are in place, and
// a second launch of the installed command hands its link to the running one.
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(InstallX11Test, AnInstalledProgramStartsAndTakesASecondLaunch)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(QStringLiteral(VANTLE_CMAKE_COMMAND),
        { QStringLiteral("--install"), QStringLiteral(VANTLE_BUILD_DIR), QStringLiteral("--prefix"),
            prefix.path() });
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0);

    const QString root = prefix.path();
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/bin/vantle")).isExecutable());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/libexec/vantle/vantle-app")).isExecutable());
    const QString entry = root + QStringLiteral("/share/applications/vantle.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    const QString icon
        = QSettings(entry, QSettings::IniFormat).value(QStringLiteral("Desktop Entry/Icon")).toString();
    EXPECT_EQ(icon, QStringLiteral("vantle"));
    for (const QString& file : { QStringLiteral("/share/icons/hicolor/48x48/apps/vantle.png"),
             QStringLiteral("/share/icons/hicolor/256x256/apps/vantle.png"),
             QStringLiteral("/share/icons/hicolor/scalable/apps/vantle.svg") }) {
        SCOPED_TRACE(file.toStdString());
        QImageReader reader(root + file);
        EXPECT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    }
    EXPECT_EQ(QImageReader(root + QStringLiteral("/share/icons/hicolor/48x48/apps/vantle.png")).size(),
        QSize(48, 48));

    // Other programs (a browser, xdg-open) hand vantle:// links to the handler GIO names: the entry
    // with the prefix's bin/ on PATH and the folder's MIME cache written by the install.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/gio"))) {
        QProcess gio;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PATH"),
            root + QStringLiteral("/bin:") + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("/share:/usr/share"));
        gio.setProcessEnvironment(environment);
        gio.start(QStringLiteral("/usr/bin/gio"),
            { QStringLiteral("mime"), QStringLiteral("x-scheme-handler/vantle") });
        ASSERT_TRUE(gio.waitForFinished(20000));
        // The first line names the default handler ("Default application for “…”: vantle.desktop").
        const QByteArray first = gio.readAllStandardOutput().split('\n').value(0);
        EXPECT_TRUE(first.startsWith("Default application") && first.endsWith(": vantle.desktop"))
            << "no program would hand vantle:// links to the installed Vantle";
    }

    VantleTest::AppUnderTest vantle;
    vantle.setProgram(root + QStringLiteral("/bin/vantle"));
    ASSERT_TRUE(vantle.start({}));
    const QString socket = vantle.runtimePath() + QStringLiteral("/vantle.socket");
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::milliseconds(15000)))
        << "the installed program never listened for later launches";
    const auto settingsShown = [] {
        for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
            if (VantleTest::windowName(window.id).contains(QStringLiteral("Settings")))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(settingsShown());
    ASSERT_TRUE(vantle.handOver({ QStringLiteral("vantle://settings?tab=about") }));
    EXPECT_TRUE(TestSupport::waitUntil(settingsShown, std::chrono::milliseconds(10000)))
        << "the running program did not act on the handed-over link";
    EXPECT_EQ(vantle.process().state(), QProcess::Running);
}
