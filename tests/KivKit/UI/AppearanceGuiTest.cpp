/*
 * Runs the choice between light and dark from its sources down to painted widgets. A fake portal
 * on the session bus feeds the shared Appearance a preference, the application palette decides
 * when there is none, and widgets take the result unless they or an ancestor carry a scheme of
 * their own. Bus traffic arrives through the event loop, so the tests poll with waitUntil instead
 * of reading straight after a change. The shared Appearance and the application palette outlive a
 * single test, so in one process a test starts from what the one before it left.
 */
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QPalette>
#include <QWidget>

#include <optional>

namespace {

// A stand-in for the desktop portal's settings interface on the session bus, answering the
// colour-scheme key the way the real portal does (a variant inside a variant).
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit FakePortal(QDBusConnection connection)
        : connection(connection)
    { }
    uint colorScheme = 1;
    QDBusConnection connection;

public slots:
    // Exported over D-Bus because it is a slot and the object is registered with ExportAllSlots;
    // change() is a plain method and stays off the bus.
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        // Any other key still gets a reply of the same nested shape, holding an empty string, so a
        // caller is answered and not left to time out.
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        // The outer variant is the method's return type and the inner one holds the number, so a
        // reader has to unwrap twice to reach the uint.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(colorScheme)));
    }

public:
    void change(uint value)
    {
        // Stored before the signal goes out, so a Read made in answer to the signal gives the new
        // value too.
        colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The signal carries the value in one variant, not two as Read does, so the two paths need
        // different unwrapping.
        signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
               << QVariant::fromValue(QDBusVariant(value));
        connection.send(signal);
    }
};

TEST(AppearanceGuiTest, FollowsTheDesktopPortalThenThePalette)
{
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    // The portal lives on a connection of its own, as a separate process would.
    QDBusConnection bus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    ASSERT_TRUE(bus.isConnected());
    FakePortal portal(bus);
    ASSERT_TRUE(bus.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is registered, so whoever finds the service also finds
    // the object. A taken name makes registerService return false, and the test is skipped.
    if (!bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        GTEST_SKIP() << "a desktop portal already runs on this bus";

    // The palette says light; the portal says dark, and wins once it has answered.
    QPalette light = QApplication::palette();
    light.setColor(QPalette::Window, Qt::white);
    QApplication::setPalette(light);
    Appearance& appearance = Appearance::shared();
    int changes = 0;
    // Connected before the event loop runs again, so the switch from the light palette to the
    // portal's dark is counted.
    QObject::connect(&appearance, &Appearance::changed, [&] { ++changes; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return appearance.isDark(); }));
    EXPECT_EQ(changes, 1);

    // A window that follows the system follows the switch; one with its own scheme keeps it.
    QWidget follows;
    QWidget fixedLight;
    Appearance::setScheme(&fixedLight, Appearance::Scheme::light);
    EXPECT_EQ(Ed::text().resolve(&follows), Theme::nsSnow());
    // 2 stands for light and 1 for dark. The signal crosses the bus, so the new value shows only
    // after events have run.
    portal.change(2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !appearance.isDark(); }));
    EXPECT_EQ(Ed::text().resolve(&follows), Theme::colorFromHex(0x1D2333));
    EXPECT_EQ(Ed::text().resolve(&fixedLight), Theme::colorFromHex(0x1D2333));
    portal.change(1);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return appearance.isDark(); }));
    // Checked while the desktop is dark again, since under a light desktop a window that merely
    // followed it would also report light.
    EXPECT_EQ(Appearance::schemeFor(&fixedLight), Appearance::Scheme::light);

    // No preference: the palette's lightness decides.
    portal.change(0);
    // The window colour is still white here, so losing the portal's preference turns dark into
    // light.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !appearance.isDark(); }));
    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    // Read with no wait: a palette change has to show in isDark() at once, while the signal for it
    // is given time below.
    EXPECT_TRUE(appearance.isDark());
    // The five are dark from the portal, light from 2, dark from 1, light from 0 with the white
    // palette, and dark from the dark palette.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return changes >= 5; }));

    bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

// The lookup climbs from the control through its parents and stops at the first scheme it finds.
// Clearing the panel's scheme with nullopt uncovers the window's again.
TEST(AppearanceGuiTest, NestedWidgetsTakeTheNearestScheme)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* control = new QWidget(panel);
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    EXPECT_EQ(Appearance::schemeFor(control), Appearance::Scheme::dark);
    Appearance::setScheme(panel, Appearance::Scheme::light);
    EXPECT_EQ(Appearance::schemeFor(control), Appearance::Scheme::light);
    EXPECT_EQ(Appearance::schemeFor(&window), Appearance::Scheme::dark);
    Appearance::setScheme(panel, std::nullopt);
    EXPECT_EQ(Appearance::schemeFor(control), Appearance::Scheme::dark);
}

TEST(AppearanceGuiTest, AFollowerBuiltBeforeItsWindowSeesTheWindowsSwitches)
{
    // The scheme follows the window it is placed in, not the one it had when built: a switch of
    // that window back to the application's scheme still recolours it.
    const Appearance::Scheme app = Appearance::shared().appScheme();
    // Picked as the opposite of the application's scheme, so that the test holds whether that is
    // light or dark at this point.
    const Appearance::Scheme other
        = app == Appearance::Scheme::dark ? Appearance::Scheme::light : Appearance::Scheme::dark;
    QWidget window;
    Appearance::setScheme(&window, other);
    auto* panel = new QWidget;
    QList<Appearance::Scheme> recoloured;
    // Registered while the panel has no parent yet, so the callback can learn of the window's
    // switches only if the later setParent is taken into account.
    Appearance::follow(panel, [&] { recoloured << Appearance::schemeFor(panel); });
    panel->setParent(&window);
    Appearance::setScheme(&window, app);
    // With an empty list the index is -1, which is out of range, so value() returns `other` and
    // the check fails instead of reading past the list.
    EXPECT_EQ(recoloured.value(recoloured.size() - 1, other), app) << "no recolouring for the switch";
}

class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    // Counts and draws nothing, so a count above zero means that Qt delivered a paint event to
    // this very widget.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(AppearanceGuiTest, OnlyAChangedSchemeRepaintsTheWindow)
{
    PaintCounter window;
    auto* child = new PaintCounter(&window);
    child->setGeometry(10, 10, 50, 50);
    window.resize(120, 120);
    Appearance::setScheme(&window, Appearance::Scheme::dark);
    window.show();
    // The first paints caused by showing the window must be over before the steps, or they would
    // be taken for repaints by a scheme.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return window.paints > 0 && child->paints > 0; }));
    const struct {
        const char* name;
        std::optional<Appearance::Scheme> scheme;
        bool repaints;
    } steps[] = {
        { "the same scheme again", Appearance::Scheme::dark, false },
        { "a switch", Appearance::Scheme::light, true },
        { "back to the application's", std::nullopt, true },
        { "the application's again", std::nullopt, false },
    };
    // The rows build on each other: each starts from the scheme the row before it set, the first
    // from the dark set above. Reordering them changes what counts as a switch.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        window.paints = child->paints = 0;
        Appearance::setScheme(&window, step.scheme);
        // The result is left unused on purpose of the table: a repaint ends the wait early, while
        // a row that expects none uses up the full 200 ms, giving a stray paint time to show.
        TestSupport::waitUntil(
            [&] { return window.paints > 0 && child->paints > 0; }, std::chrono::milliseconds(200));
        EXPECT_EQ(window.paints > 0, step.repaints);
        EXPECT_EQ(child->paints > 0, step.repaints);
    }
}

} // namespace

#include "AppearanceGuiTest.moc"
