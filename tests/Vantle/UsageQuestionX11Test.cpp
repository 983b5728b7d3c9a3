// The usage-count question on an X server with a window manager, in a build with and without a
// usage-count service: without one nothing can be sent, so nobody is asked and the Privacy page's
// switch is greyed with the reason; with one the question waits while an editor is on the screen,
// then comes up without taking the focus from the program the user works in, and stays out of
// every capture.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "KivShell/Support/ProductLinks.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11OwnWindows.h"
#include "Platform/X11Windows.h"
#include "TestSupport.h"
#include "Vantle/Lifecycle/Growth.h"
#include "Vantle/Lifecycle/QuietMoment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UsageQuestionX11TestLocal {

// Runs a Growth on a hand-driven clock and a temporary store, then looks for its message box among
// the real windows of this process. A test notes a capture, advances the clock past Growth's delay
// and drains the main queue before it looks. This lookup goes by object name and visibility, so a
// box that is closed or not yet shown gives null, as does a widget of that name that is no
// QMessageBox. The focus test adds a second process that must still be the active window after the
// box appears.
QMessageBox* question()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("KivUsageConsent") && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    }
    return nullptr;
}

// Members are built in the order they are declared and destroyed in reverse: the folder must exist
// before the store's file path is taken from it, and the store before the settings that refer to
// it. A Growth made from services() holds pointers to the store and the clock, so each test keeps
// it as a local, which goes before the fixture does.
class UsageQuestionX11Test : public ::testing::Test {
protected:
    UsageQuestionX11Test() { Lang::shared().setCurrent(AppLanguage::en); }

    Growth::Services services(std::optional<QUrl> service)
    {
        Growth::Services s = Growth::Services::standard();
        s.defaults = &store;
        s.clock = &clock;
        // An answer lands in the temporary store that also serves as the defaults, so it does not
        // outlive the test.
        s.storeConsent
            = [this](bool granted) { store.setBool(AppSettings::Keys::analyticsEnabled, granted); };
        s.service = [service] { return service; };
        // Counts are dropped here, so even the run with a service address sends nothing.
        s.post = [](const QJsonObject&) {};
        return s;
    }

    // Another program, holding the focus as the program the user works in.
    void startOtherProgram()
    {
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QStringLiteral(DROP_TARGET), { QStringLiteral("accept") });
        ASSERT_TRUE(other.waitForStarted());
        // A started process has no window yet; its id is polled until one of its windows holds the
        // focus.
        ASSERT_TRUE(TestSupport::waitUntil([this] {
            otherWindow = X11Windows::focusedWindow(other.processId());
            return otherWindow.has_value();
        }));
        X11Windows::activate(*otherWindow);
        // Activation is a request the window manager grants later. Waiting for it gives the final
        // focus check a settled starting point.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return X11Windows::activeWindow() == otherWindow; }));
    }

    void TearDown() override
    {
        // A test that stops at a failed assertion can leave its box up, and the next test's
        // question() would find it.
        if (QMessageBox* box = question())
            box->close();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(3000);
        }
    }

    QTemporaryDir folder;
    UserDefaults store { folder.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
    ManualClock clock;
    QProcess other;
    std::optional<quint64> otherWindow;
};

TEST_F(UsageQuestionX11Test, ABuildWithoutAServiceNeverAsksAndGreysTheSwitch)
{
    Growth growth(services(std::nullopt));
    growth.noteCapture(QStringLiteral("editor"));
    clock.advance(Growth::consentDelaySeconds + 30);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(question()) << "asked for counts this build can never send";
    EXPECT_EQ(growth.consent(), UsageConsent::undecided);

    struct Row {
        const char* name;
        QString service;
        bool available;
    };
    for (const Row& row : { Row { "no service", QString(), false },
             Row { "a service", QStringLiteral("https://counts.vantle.example"), true } }) {
        SCOPED_TRACE(row.name);
        // On in both rows, so the service address alone decides whether the switch is enabled.
        settings.setAnalyticsEnabled(true);
        SettingsWindowController::Environment env;
        env.settings = &settings;
        ProductLinks links;
        links.usageService = row.service;
        env.links = links;
        PrivacySettingsView page(env, &settings);
        auto* usage = page.findChild<QWidget*>(QStringLiteral("usageCounts"));
        ASSERT_TRUE(usage);
        EXPECT_EQ(usage->isEnabled(), row.available);
        const auto* reason = page.findChild<QLabel*>(QStringLiteral("usageCountsReason"));
        // The label exists exactly when the switch is greyed: the empty address must give one, the
        // filled address none.
        EXPECT_EQ(reason != nullptr, !row.available);
        if (reason) {
            EXPECT_EQ(reason->text(), QStringLiteral("Usage counts are not set up in this build."));
        }
    }
}

TEST_F(UsageQuestionX11Test, WithAServiceItWaitsForTheEditorAndLeavesTheFocusAlone)
{
    startOtherProgram();
    Growth growth(services(QUrl(QStringLiteral("https://counts.vantle.example"))));
    auto editor = std::make_unique<QWidget>();
    editor->setWindowTitle(QStringLiteral("Shot"));
    editor->setGeometry(300, 200, 500, 400);
    // Without this the editor could become the active window itself, and the last focus check
    // would fail for a reason other than the question.
    editor->setAttribute(Qt::WA_ShowWithoutActivating);
    editor->show();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->windowHandle()->isExposed(); }));

    growth.noteCapture(QStringLiteral("editor"));
    // The wait is over by 5 seconds, so only the editor on the screen can still hold the question
    // back.
    clock.advance(Growth::consentDelaySeconds + 5);
    TestSupport::drainMainQueue();
    EXPECT_FALSE(question()) << "came up over the editor the user draws in";

    editor.reset();
    // With the editor destroyed, one whole retry interval brings the next look, which finds the
    // screen free.
    clock.advance(Growth::askRetrySeconds);
    ASSERT_TRUE(TestSupport::waitUntil([] { return question() && question()->windowHandle()->isExposed(); }));
    QMessageBox* box = question();
    EXPECT_TRUE(X11OwnWindows::isExcludedFromCapture(box->windowHandle()))
        << "it would be in a full-screen shot";
    // Once the window manager has put it on the screen, the focus is still where the user left it.
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const QList<quint64> stacking = X11Windows::stackingOrder();
        return stacking.contains(static_cast<quint64>(box->winId()));
    }));
    X11Windows::restackBelow(*otherWindow, static_cast<quint64>(box->winId()));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        const QList<quint64> stacking = X11Windows::stackingOrder();
        // Stacking runs from bottom to top, so directly below means one index less: the other
        // program at 3, the box at 4. Waiting for this gives the window manager another round
        // after the box appeared before the focus is read.
        return stacking.indexOf(*otherWindow) + 1 == stacking.indexOf(static_cast<quint64>(box->winId()));
    }));
    EXPECT_EQ(X11Windows::activeWindow(), otherWindow) << "the question took the focus from another program";
    EXPECT_EQ(growth.consent(), UsageConsent::undecided);

    // Found by object name, so the button's wording does not matter.
    box->findChild<QAbstractButton*>(QStringLiteral("decline"))->click();
    ASSERT_TRUE(TestSupport::waitUntil([] { return !question(); }));
    EXPECT_EQ(growth.consent(), UsageConsent::refused);
}

} // namespace UsageQuestionX11TestLocal
