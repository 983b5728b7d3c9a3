// What the settings show of the update checker and of the build's pages: the About page's update
// section through a check against a feed on loopback, its four links (a page the build does not
// name is greyed and the line under the row says so), the Privacy page's update switch, which
// says why it is off in a build without a feed, and the sidebar's update badge.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/AboutSettingsView.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "KivShell/Settings/SettingsModel.h"
#include "KivShell/Settings/SettingsSidebar.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Updates/UpdateChecker.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Supplies an UpdateChecker and the settings views with a temporary store, a loopback server and a
// list of opened pages. Each test creates its own checker and views, which go away before the
// fixture members they point to.
class UpdateSettingsGuiTest : public ::testing::Test {
protected:
    UpdateSettingsGuiTest() { Lang::shared().setCurrent(AppLanguage::en); }

    // Without a feed the function returns nullopt, not an empty address; that is how a build with
    // no update checks is played. The lambdas capture this, so the checker must not outlive the
    // fixture.
    UpdateChecker::Services services(bool withFeed)
    {
        UpdateChecker::Services s;
        s.defaults = &store;
        s.feed = [this, withFeed]() -> std::optional<QUrl> {
            if (!withFeed)
                return std::nullopt;
            return QUrl(server.baseURL() + QStringLiteral("/feed"));
        };
        s.sandboxed = [] { return false; };
        s.checksEnabled = [] { return true; };
        // The feed's answers are measured against this version: 1.0 counts as the latest, 1.2 as
        // an update.
        s.currentVersion = [] { return QStringLiteral("1.0.0"); };
        s.homePage = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://vantle.example"))); };
        // Notes the page instead of opening a browser, and returns true to report that it opened.
        s.openPage = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        return s;
    }

    // Keeps a pointer and a reference to the checker, so a test declares the checker before the
    // view or window that receives this environment.
    SettingsWindowController::Environment environment(UpdateChecker& updates, const ProductLinks& links = {})
    {
        SettingsWindowController::Environment env;
        env.settings = &settings;
        env.updates = &updates;
        env.links = links;
        env.checkUpdatesIfDue = [&updates](double interval) { updates.checkIfDue(interval); };
        return env;
    }

    void serve(const QByteArray& body, int status = 200, int delayMs = 0)
    {
        // Captures copies, because the handler runs when a request comes in, after serve has
        // returned and its arguments may be gone.
        server.handler = [body, status, delayMs](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::json(status, body);
            response.delayMs = delayMs;
            return response;
        };
    }

    // A missing label and an empty one both read as "", so a row that expects no text accepts
    // either.
    static QString text(const QLabel* label) { return label ? label->text() : QString(); }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
    TestHttpServer server;
    QList<QUrl> opened;
};

TEST_F(UpdateSettingsGuiTest, AboutFollowsACheckFromButtonToResult)
{
    UpdateChecker updates(services(true));
    AboutSettingsView page(environment(updates));
    ASSERT_TRUE(page.updateButton());
    EXPECT_EQ(page.updateButton()->text(), QStringLiteral("Check for updates"));
    EXPECT_TRUE(page.updateButton()->isEnabled());
    EXPECT_FALSE(page.updateText());

    struct Row {
        const char* name;
        QByteArray body;
        int status;
        QString button;
        QString text;
    };
    // The order matters. The first two rows end with the button offering a check, which lets the
    // next row's click start one; the last must leave it as a download button for the click after
    // the loop. The failed row answers 200 with a body that is not JSON, so the failure comes from
    // the content and not from the status.
    const Row rows[] = {
        { "latest", R"({"version":"1.0"})", 200, QStringLiteral("Check for updates"),
            QStringLiteral("You have the latest version.") },
        { "failed", "oops", 200, QStringLiteral("Check for updates"),
            QStringLiteral("Could not check. Try again later.") },
        { "available", R"({"version":"1.2","url":"https://vantle.example/1.2"})", 200,
            QStringLiteral("Download v1.2"), QStringLiteral("Version 1.2 is available.") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 200 ms delay holds the answer back long enough for the checking state to be seen.
        serve(row.body, row.status, 200);
        page.updateButton()->click();
        TestSupport::drainMainQueue();
        // On a slow machine the answer may already be in after the drain; the texts in between are
        // then skipped instead of failing the test.
        if (updates.status().kind == UpdateStatus::Kind::checking) {
            // While the check runs the button says so and cannot start another.
            EXPECT_EQ(page.updateButton()->text(), QStringLiteral("Checking…"));
            EXPECT_FALSE(page.updateButton()->isEnabled());
        }
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return updates.status().kind != UpdateStatus::Kind::checking; }));
        // The status changes first and the page follows through the main queue, so it is drained
        // before the button is read.
        TestSupport::drainMainQueue();
        EXPECT_EQ(page.updateButton()->text(), row.button);
        EXPECT_EQ(text(page.updateText()), row.text);
    }
    // The same button now opens the address from the last answer instead of starting another
    // check.
    page.updateButton()->click();
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://vantle.example/1.2")) });
}

TEST_F(UpdateSettingsGuiTest, WithoutAFeedAboutAndPrivacySayChecksAreNotSetUp)
{
    UpdateChecker updates(services(false));
    AboutSettingsView about(environment(updates));
    // The button stays in place but disabled, and the text beside it gives the reason before
    // anything has been clicked.
    EXPECT_FALSE(about.updateButton()->isEnabled());
    EXPECT_EQ(text(about.updateText()), QStringLiteral("Update checks are not set up in this build."));

    // The stored choice is on (the default), yet a build that never checks shows the switch off.
    ASSERT_TRUE(settings.checkUpdates());
    PrivacySettingsView privacy(environment(updates), &settings);
    auto* row = privacy.findChild<QWidget*>(QStringLiteral("checkUpdates"));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isEnabled());
    auto* toggle = row->findChild<QAbstractButton*>();
    ASSERT_TRUE(toggle);
    EXPECT_FALSE(toggle->isChecked());
    // Showing the switch as off must not write off into the settings.
    EXPECT_TRUE(settings.checkUpdates()) << "the stored choice is kept for a build that checks";
    auto* reason = privacy.findChild<QLabel*>(QStringLiteral("checkUpdatesReason"));
    ASSERT_TRUE(reason);
    EXPECT_FALSE(reason->isHidden());
    EXPECT_EQ(reason->text(), QStringLiteral("Update checks are not set up in this build."));

    // Same settings object, this time with a feed: the switch shows the stored true again, so only
    // the missing feed had turned it off.
    UpdateChecker withFeed(services(true));
    PrivacySettingsView checking(environment(withFeed), &settings);
    auto* checkingRow = checking.findChild<QWidget*>(QStringLiteral("checkUpdates"));
    EXPECT_TRUE(checkingRow->isEnabled());
    EXPECT_TRUE(checkingRow->findChild<QAbstractButton*>()->isChecked());
    // With a feed the reason label is not there at all, not merely hidden.
    EXPECT_FALSE(checking.findChild<QLabel*>(QStringLiteral("checkUpdatesReason")));
}

TEST_F(UpdateSettingsGuiTest, LinksTheBuildLacksAreGreyedAndNamed)
{
    UpdateChecker updates(services(false));
    struct Row {
        const char* name;
        ProductLinks links;
        QList<bool> enabled;
        QString missing;
    };
    // The flags run in the order website, help, privacy, contact. In the unusable row the file and
    // vantle addresses and the mail address with ?cc= are refused and only the https page passes,
    // so flags 1, 2 and 4 are false and the text names those three.
    const Row rows[] = {
        { "none", {}, { false, false, false, false },
            QStringLiteral("Not set in this build: Website, Help & support, Privacy policy, Contact") },
        { "all",
            { QStringLiteral("https://vantle.example"), QStringLiteral("https://vantle.example/help"),
                QStringLiteral("https://vantle.example/privacy"), QStringLiteral("hello@vantle.example") },
            { true, true, true, true }, QString() },
        // A page in another scheme, or a mail address that would add recipients, is no page.
        { "unusable",
            { QStringLiteral("file:///etc/passwd"), QStringLiteral("vantle://grab/area"),
                QStringLiteral("https://vantle.example/privacy"),
                QStringLiteral("a@b.example?cc=c@d.example") },
            { false, false, true, false },
            QStringLiteral("Not set in this build: Website, Help & support, Contact") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AboutSettingsView page(environment(updates, row.links));
        QList<bool> enabled;
        // Relies on linkButtons returning the buttons in the order of the expected flags.
        for (const QAbstractButton* button : page.linkButtons())
            enabled << button->isEnabled();
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_EQ(text(page.missingLinksText()), row.missing);
    }
}

TEST_F(UpdateSettingsGuiTest, TheSidebarBadgeNeedsADownloadPage)
{
    UpdateChecker updates(services(true));
    SettingsModel model;
    SettingsWindow window(model, environment(updates));
    EXPECT_EQ(window.sidebar()->footerLine(), QStringLiteral("Part of Olvenna"));
    struct Row {
        const char* name;
        QByteArray body;
        QString line;
    };
    // Both answers carry version 2.0, so the address alone decides. The answer without one comes
    // first, while the footer still has its plain text; afterwards the badge of the other row
    // would be in the way.
    const Row rows[] = {
        { "available without a page", R"({"version":"2.0"})", QStringLiteral("Part of Olvenna") },
        { "available with a page", R"({"version":"2.0","url":"https://vantle.example/2"})",
            QStringLiteral("v2.0 available") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve(row.body);
        updates.check();
        // Works only if check() has set the status to checking by the time it returns; otherwise
        // the wait would end at once on the previous result.
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return updates.status().kind != UpdateStatus::Kind::checking; }));
        // The sidebar follows the checker through the main queue, so its footer is read after the
        // drain.
        TestSupport::drainMainQueue();
        EXPECT_EQ(window.sidebar()->footerLine(), row.line);
    }
}

} // namespace
