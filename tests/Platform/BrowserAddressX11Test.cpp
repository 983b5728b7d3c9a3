// The front browser window's address, read through a real accessibility bus (at-spi-bus-launcher
// on a session bus of the test's own) from programs that expose a browser's shape there: the
// address entry of a toolbar, never a page's own field or another program's entry.
#include "Platform/BrowserAddress.h"

#include "PrivateBus.h"
#include "TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>
#include <memory>

namespace BrowserAddressX11TestLocal {

const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

std::unique_ptr<QProcess> start(const QString& program, const QStringList& arguments, const QString& bus)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
    // Makes Qt programs put themselves on the accessibility bus even when no assistive tool has
    // asked for it.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    process->setProcessEnvironment(environment);
    // Runs in the child before the program starts: the kernel then kills it when its parent dies,
    // so an aborted test leaves no strays behind.
    process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->start(program, arguments);
    return process;
}

// How many applications the accessibility registry lists.
int applications(const QString& bus)
{
    // The session bus only knows where the accessibility bus is; the applications are listed on
    // that second bus, so two connections are made in turn.
    QDBusConnection session = QDBusConnection::connectToBus(bus, QStringLiteral("count-session"));
    const QDBusMessage answer = session.call(QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"),
        QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    // Connections are kept by name, and this function is polled. Dropping the name makes the next
    // call connect afresh.
    QDBusConnection::disconnectFromBus(QStringLiteral("count-session"));
    if (answer.arguments().isEmpty())
        return -1;
    // Stays -1 while the registry gives no answer, which keeps "not up yet" apart from 0, "up and
    // empty".
    int count = -1;
    {
        QDBusConnection a11y = QDBusConnection::connectToBus(
            answer.arguments().first().toString(), QStringLiteral("count-a11y"));
        const QDBusMessage children = a11y.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
            QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")));
        if (!children.arguments().isEmpty()) {
            const QDBusArgument list = children.arguments().first().value<QDBusArgument>();
            count = 0;
            list.beginArray();
            // Each child is a pair of bus name and object path. Both are read just to move on to
            // the next one; only the count matters.
            while (!list.atEnd()) {
                list.beginStructure();
                QString service;
                QDBusObjectPath path;
                list >> service >> path;
                list.endStructure();
                ++count;
            }
            list.endArray();
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("count-a11y"));
    return count;
}

} // namespace BrowserAddressX11TestLocal

TEST(BrowserAddressX11Test, ReadsTheAddressBarOfTheBrowserAskedFirst)
{
    using namespace BrowserAddressX11TestLocal;
    if (!QFile::exists(launcher))
        GTEST_SKIP() << "at-spi2-core is not installed";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // Made before the accessibility bus exists and used throughout, so the reader must find a bus
    // that comes up later.
    const BrowserAddress reader(bus.address(), std::chrono::seconds(3));
    EXPECT_EQ(reader.read({}), std::nullopt) << "no accessibility bus yet";

    const std::unique_ptr<QProcess> a11y
        = start(launcher, { QStringLiteral("--launch-immediately") }, bus.address());
    ASSERT_TRUE(a11y->waitForStarted());
    // Waits for exactly 0: the registry answers and nothing is listed yet, so the later counts are
    // the test's own programs.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return applications(bus.address()) == 0; }, std::chrono::seconds(20)))
        << "the accessibility registry did not start";

    const QString firefoxAddress = QStringLiteral("https://example.com/checkout?step=2");
    const QString braveAddress = QStringLiteral("https://shop.example/cart#items");
    // Shared pointers because QList needs elements it can copy, which unique pointers are not.
    QList<std::shared_ptr<QProcess>> programs;
    for (const QStringList& arguments : QList<QStringList> {
             // Another program's editable entry in a toolbar: not a browser's.
             { QStringLiteral("Text Editor"), QStringLiteral("https://notes.example/draft") },
             // A browser that exposes no address bar.
             { QStringLiteral("Chromium"), QStringLiteral("-") },
             { QStringLiteral("Firefox"), firefoxAddress },
             { QStringLiteral("Brave Browser"), braveAddress },
         }) {
        // The arguments are the name to show and the address to expose, "-" for none. Programs
        // start one by one, each ready before the next, which puts Firefox ahead of Brave in the
        // registry's order that the rows below rely on.
        programs << start(QStringLiteral(FAKE_BROWSER), arguments, bus.address());
        QProcess& program = *programs.last();
        ASSERT_TRUE(program.waitForStarted());
        // readLine() does not wait for output, so a whole line must have arrived first.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return program.canReadLine(); }, std::chrono::seconds(20)));
        ASSERT_EQ(program.readLine().trimmed(), QByteArray("ready"));
    }
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return applications(bus.address()) == 4; }, std::chrono::seconds(20)))
        << "the programs did not come onto the accessibility bus";

    struct Row {
        const char* name;
        QStringList preferred;
        std::optional<QString> address;
    };
    // A preferred name puts that browser first but does not rule out the others: when it gives no
    // address, Firefox answers, being the earlier of the two that have one.
    const Row rows[] = {
        { "the shot's browser first", { QStringLiteral("Brave Browser") }, braveAddress },
        { "named in another case", { QStringLiteral("firefox") }, firefoxAddress },
        // Nothing to read there: the next browser in the registry's order answers.
        { "shot's browser exposes nothing", { QStringLiteral("Chromium") }, firefoxAddress },
        { "a program that is no browser", { QStringLiteral("Text Editor") }, firefoxAddress },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(reader.read(row.preferred), row.address);
    }

    // Only the browser without an address bar and the other program remain.
    programs[2]->kill();
    programs[3]->kill();
    // The registry must have dropped both killed browsers, from 4 down to 2, before the next
    // reading means anything.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return applications(bus.address()) == 2; }, std::chrono::seconds(20)));
    // Chromium has no address to give, and the text editor's entry must not step in for it.
    EXPECT_EQ(reader.read({ QStringLiteral("Chromium") }), std::nullopt);

    // Waits for the programs to end, so that their QProcess objects are not destroyed while they
    // still run.
    for (const std::shared_ptr<QProcess>& program : programs) {
        program->kill();
        program->waitForFinished(3000);
    }
    // The launcher goes last, after the programs that use its bus.
    a11y->kill();
    a11y->waitForFinished(3000);
}
