// Share links against a small share service of the test's own: what is sent, when nothing is
// sent, what a 201 answer leaves behind, the failure texts and deletions.
#include "KivKit/Language/Lang.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "Vantle/Share/ShareAnswer.h"
#include "Vantle/Share/ShareService.h"
#include "Vantle/Share/ShareStore.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace ShareServiceGuiTestLocal {

// Joins a real ShareService to a local HTTP server, with its settings and link list in a temporary
// folder. The user's answers are plain members that a test sets, and the hub's calls are recorded
// as text in calls.
class ShareServiceGuiTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so folder stands before defaults
    // and store, whose paths come from it.
    ShareServiceGuiTest()
        : defaults(folder.filePath(QStringLiteral("defaults.json")))
        , store(folder.filePath(QStringLiteral("shared-links.json")))
    {
        VantleTest::recordHubCalls(calls);
        // The tests compare whole sentences, so the language has to be fixed.
        Lang::shared().setCurrent(AppLanguage::en);
        // Emptied so that a link found on the clipboard later was put there by the test.
        QGuiApplication::clipboard()->clear();
    }
    ~ShareServiceGuiTest() override { VantleTest::dismissToast(); }

    // Builds a service whose questions are answered by the fixture. The lambdas read answer and
    // usage when they are called, so a test may change them after the service is made; they
    // capture this, so the service must not outlive the fixture.
    std::unique_ptr<ShareService> service(const QString& base)
    {
        auto made = std::make_unique<ShareService>(defaults, store, QUrl(base), session);
        made->prompt = [this]() -> std::optional<int> {
            ++prompts;
            return answer;
        };
        made->usageAllowed = [this] { return usage; };
        return made;
    }
    std::unique_ptr<ShareService> service() { return service(server.baseURL()); }

    static ShotPtr shot(int width = 40, int height = 30)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 40));
        return std::make_shared<Shot>(
            image, 2.0, QDateTime::currentDateTime(), ShotContext {}, std::nullopt, std::nullopt, false);
    }

    // Waits until the service has handled its answer (or never sent anything).
    static void settle(ShareService& service)
    {
        // Returns at once for a service that is not busy, which covers the shares that were
        // refused before sending.
        TestSupport::waitUntil([&] { return !service.isBusy(); }, std::chrono::seconds(10));
        // Runs what is still queued, so the recorded calls and the stored links are final when
        // they are checked.
        TestSupport::drainMainQueue();
    }

    // The hub's other calls land in the same list, so only the entries with a toast are picked
    // out.
    QStringList toasts() const { return calls.filter(QStringLiteral("toast ")); }

    VantleTest::HubSnapshot hub;
    QStringList calls;
    QTemporaryDir folder;
    UserDefaults defaults;
    ShareStore store;
    QNetworkAccessManager session;
    TestHttpServer server;
    // The lifetime in days chosen at the prompt; empty means the user declined.
    std::optional<int> answer = 30;
    bool usage = false;
    // Counts how often the question was asked, which shows whether the consent was remembered.
    int prompts = 0;
};

// The smallest answer accepted as a link: without the delete token the same status counts as a
// failure, as FailuresSayWhy checks.
const QByteArray created = R"({"id":"a1","url":"https://s/a1","deleteToken":"t"})";

TEST_F(ShareServiceGuiTest, ConsentOnceThenHeadersAndBody)
{
    server.handler = [](const TestHttpServer::Request&) { return TestHttpServer::json(201, created); };
    // Differs from the fixture's 30, so the 7 in the header and in the settings can only come from
    // this answer.
    answer = 7;
    auto share = service();
    share->share(shot());
    settle(*share);

    ASSERT_EQ(server.requests.size(), 1);
    // Points into the server's list, so it must not be read after the second share below has added
    // to that list.
    const TestHttpServer::Request& request = server.requests.first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.target, QByteArray("/api/share"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("image/png"));
    EXPECT_TRUE(request.body.startsWith("\x89PNG")) << "the body is the encoded image, nothing else";
    EXPECT_EQ(request.headers.value("x-vantle-expiry-days"), QByteArray("7"))
        << "the lifetime chosen for this share";
    EXPECT_EQ(request.headers.value("x-vantle-channel"), QByteArray("web"));
    EXPECT_FALSE(request.headers.value("x-vantle-version").isEmpty());
    EXPECT_FALSE(request.headers.contains("x-vantle-install")) << "no installation id without usage consent";
    EXPECT_FALSE(request.headers.contains("cookie"));
    // The choice and the consent are both stored, which is what lets the second share go without a
    // question.
    EXPECT_EQ(defaults.integerValue(ShareService::expiryKey), 7);
    EXPECT_EQ(defaults.boolValue(ShareService::confirmedKey), true);

    // The service asks again for each share, so the same object now sees the consent to usage
    // data.
    usage = true;
    share->share(shot());
    settle(*share);
    EXPECT_EQ(prompts, 1) << "asked once";
    ASSERT_EQ(server.requests.size(), 2);
    // A missing header gives an empty value, which parses to a null UUID, so the next check
    // catches both an absent and a malformed id.
    const QByteArray install = server.requests.last().headers.value("x-vantle-install");
    EXPECT_FALSE(QUuid::fromString(QString::fromLatin1(install)).isNull());
    // The id sent has to be the stored one, not one made up for this request.
    EXPECT_EQ(install, defaults.stringValue(QStringLiteral("growth.install"))->toLatin1());
}

TEST_F(ShareServiceGuiTest, NothingIsSentWithoutConsentOrAddress)
{
    // The user turns the question down.
    answer = std::nullopt;
    auto share = service();
    share->share(shot());
    settle(*share);
    EXPECT_TRUE(server.requests.isEmpty());
    // A refusal stores neither key, so it is not mistaken for consent at the next share.
    EXPECT_FALSE(defaults.contains(ShareService::confirmedKey));
    EXPECT_FALSE(defaults.contains(ShareService::expiryKey));

    // Consent would be given now, so if nothing is sent below, the missing address is the reason.
    answer = 30;
    auto unset = service(QString());
    unset->share(shot());
    settle(*unset);
    EXPECT_TRUE(server.requests.isEmpty());
    // Still the one question from the first half: the address is checked before the user is asked.
    EXPECT_EQ(prompts, 1) << "a build without a share service asks nothing";
    EXPECT_EQ(toasts().last(),
        QStringLiteral("toast Share links are not set up | This build of Vantle has no share "
                       "service address. | error"));
}

TEST_F(ShareServiceGuiTest, OneShareAtATime)
{
    server.handler = [](const TestHttpServer::Request&) {
        TestHttpServer::Response slow = TestHttpServer::json(201, created);
        // Holds the answer back long enough for the later shares to arrive while the first is
        // under way.
        slow.delayMs = 400;
        return slow;
    };
    // Consent is stored beforehand, so no prompt comes between the shares.
    defaults.setBool(ShareService::confirmedKey, true);
    auto share = service();
    share->share(shot());
    // Comes before the server has seen anything; the third share below comes once the request has
    // arrived. Both moments have to count as busy.
    share->share(shot());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !server.requests.isEmpty(); }));
    share->share(shot());
    // Taken before settle, because the finished share may announce itself with another toast.
    const int toastsWhileBusy = static_cast<int>(toasts().size());
    settle(*share);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(toastsWhileBusy, 1) << "only the first share says anything: "
                                  << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(store.links().size(), 1);
}

TEST_F(ShareServiceGuiTest, CreatedLinkIsKeptCopiedAndAnnounced)
{
    struct Case {
        const char* name;
        QByteArray body;
        QString imageUrl;
        std::optional<QDateTime> expiresAt;
    };
    // The second row has a real image address and an unknown key, which is ignored. In the third,
    // imageUrl is a number and not a string, so the link's own address takes its place.
    const QList<Case> cases {
        { "no imageUrl, no expiry", created, QStringLiteral("https://s/a1"), std::nullopt },
        { "whole-second expiry and image",
            R"({"id":"a1","url":"https://s/a1","deleteToken":"t","imageUrl":"https://s/i.png","expiresAt":"2030-01-01T00:00:00Z","x":1})",
            QStringLiteral("https://s/i.png"), QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc()) },
        { "fractional seconds mean kept until deleted",
            R"({"id":"a1","url":"https://s/a1","deleteToken":"t","imageUrl":5,"expiresAt":"2030-01-01T00:00:00.5Z"})",
            QStringLiteral("https://s/a1"), std::nullopt },
    };
    defaults.setBool(ShareService::confirmedKey, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the row by reference, which is enough because each round sets a new handler.
        server.handler = [&](const TestHttpServer::Request&) { return TestHttpServer::json(201, c.body); };
        auto share = service();
        share->share(shot());
        settle(*share);
        ASSERT_FALSE(store.links().isEmpty());
        const SharedLink link = store.links().first();
        EXPECT_EQ(link.id, QStringLiteral("a1"));
        EXPECT_EQ(link.deleteToken, QStringLiteral("t"));
        EXPECT_EQ(link.imageUrl, c.imageUrl);
        EXPECT_EQ(link.expiresAt, c.expiresAt);
        // The page address is copied, not the image's; the second row, where the two differ, shows
        // it.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://s/a1"));
        const std::optional<ToastView::Content> toast = VantleTest::currentToast();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->title, QStringLiteral("Share link copied"));
        EXPECT_EQ(toast->subtitle, QStringLiteral("https://s/a1"));
        EXPECT_EQ(toast->actionTitle, QStringLiteral("Manage"));
        // Empties the list, so that first() in the next round can only be that round's link.
        store.remove(QStringLiteral("a1"));
    }
    // Every link has been removed by now, so this checks that the removals reached the file too.
    ShareStore reread(store.file());
    EXPECT_EQ(reread.links(), store.links());
}

TEST_F(ShareServiceGuiTest, FailuresSayWhy)
{
    // Port 0 lets the system pick a free port. Closing the socket again leaves an address where
    // nobody listens, so connecting to it fails.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString down = QStringLiteral("http://127.0.0.1:") + QString::number(closed.serverPort());
    closed.close();
    struct Case {
        const char* name;
        TestHttpServer::Response response;
        QString subtitle; // empty: any text
        bool serverDown = false;
    };
    // Shown texts are tidied: in the row with controls, the line break and tab between "disk" and
    // "full" become one space, the bell and the direction mark vanish and the ends are trimmed.
    // When nothing visible remains, the bare status is shown. A 201 is still a failure if its link
    // cannot be used in full or the body breaks off.
    const QList<Case> cases {
        { "413 wins over the body's text", TestHttpServer::json(413, R"({"error":"x"})"),
            QStringLiteral("The image is too large (max 10 MB).") },
        { "429", TestHttpServer::json(429, "{}"),
            QStringLiteral("Daily limit reached (30 links a day). Try again tomorrow.") },
        { "500 with the service's text", TestHttpServer::json(500, R"({"error":"boom"})"),
            QStringLiteral("boom") },
        // Whatever stands between us and the service may answer: its text is shown as one short
        // line (a long one was laid out in the toast).
        { "500 with lines, tabs and controls",
            TestHttpServer::json(500, R"({"error":"  disk\n\tfull\u0007 \u202e(quota)\r\n"})"),
            QStringLiteral("disk full (quota)") },
        { "500 with a text of 60,000 characters",
            TestHttpServer::json(500, "{\"error\":\"" + QByteArray(60000, 'x') + "\"}"),
            QString(ShareAnswer::maxShownText, u'x') + QChar(0x2026) },
        // Read no further than an answer's size, never whole: its text at the end is not reached.
        { "500 with 8 MB of answer",
            TestHttpServer::json(
                500, "{\"pad\":\"" + QByteArray(8 * 1024 * 1024, ' ') + "\",\"error\":\"never read\"}"),
            QStringLiteral("HTTP 500") },
        { "500 with nothing visible", TestHttpServer::json(500, R"({"error":"\n\t\u200b "})"),
            QStringLiteral("HTTP 500") },
        { "502 with HTML", { 502, { { "Content-Type", "text/html" } }, "<html>bad gateway</html>" },
            QStringLiteral("HTTP 502") },
        { "201 without a delete token", TestHttpServer::json(201, R"({"id":"a","url":"https://s/a"})"),
            QStringLiteral("HTTP 201") },
        { "201 with an empty object", TestHttpServer::json(201, "{}"), QStringLiteral("HTTP 201") },
        { "answer cut short", { 201, {}, created, 0, true }, QString() },
        { "server down", {}, QString(), true },
    };
    // Stored consent skips the prompt, so each row gets as far as the request.
    defaults.setBool(ShareService::confirmedKey, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not reached in the "server down" row, whose service is given the dead address instead.
        server.handler = [&](const TestHttpServer::Request&) { return c.response; };
        auto share = c.serverDown ? service(down) : service();
        // Leaves only this row's toasts, so last() cannot pick up an earlier failure.
        calls.clear();
        share->share(shot());
        settle(*share);
        ASSERT_FALSE(toasts().isEmpty());
        const QString last = toasts().last();
        EXPECT_TRUE(last.startsWith(QStringLiteral("toast Couldn't create the link | ")))
            << last.toStdString();
        EXPECT_TRUE(last.endsWith(QStringLiteral(" | error")));
        // Rows without a text fail in the network layer, whose wording is not fixed here.
        if (!c.subtitle.isEmpty()) {
            EXPECT_EQ(last,
                QStringLiteral("toast Couldn't create the link | ") + c.subtitle
                    + QStringLiteral(" | error"));
        }
        // No half-made link may stay behind, not even from the cut answer, whose body is otherwise
        // a valid link.
        EXPECT_TRUE(store.links().isEmpty());
        // A failure has to release the service, or it would refuse every later share.
        EXPECT_FALSE(share->isBusy());
    }
}

TEST_F(ShareServiceGuiTest, DeletionCountsOnlyGoneAnswers)
{
    struct Case {
        const char* name;
        int status;
        bool deleted;
    };
    // 404 and 410 say that the link no longer exists, which is as good as deleted. A 200 does not
    // say so, and the link stays.
    const QList<Case> cases { { "204", 204, true }, { "404", 404, true }, { "410", 410, true },
        { "200 is not a deletion", 200, false }, { "500", 500, false } };
    auto share = service();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.handler
            = [&](const TestHttpServer::Request&) { return TestHttpServer::Response { c.status }; };
        // Each row expects exactly one request and reads the first.
        server.requests.clear();
        // The slash and the space test the escaping: "a/b c" must go out as a%2Fb%20c, as a bare
        // slash would split the id into two path segments.
        const SharedLink link { QStringLiteral("a/b c"), QStringLiteral("https://s/x"),
            QStringLiteral("https://s/x"), QStringLiteral("tok"), QDateTime::currentDateTimeUtc(),
            std::nullopt };
        store.add(link);
        // Empty until the callback runs, so "not answered yet" and "not deleted" stay apart.
        std::optional<bool> result;
        share->deleteLink(link, [&](bool deleted) { result = deleted; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.deleted);
        // After a failed deletion the link stays in the list with its token, so it can be tried
        // again.
        EXPECT_EQ(store.links().isEmpty(), c.deleted);
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.first().method, QByteArray("DELETE"));
        EXPECT_EQ(server.requests.first().target, QByteArray("/api/share/a%2Fb%20c"))
            << "the id is one path segment";
        EXPECT_EQ(server.requests.first().headers.value("authorization"), QByteArray("Bearer tok"));
        // Clears what the failed rows left behind, so isEmpty() speaks for one row alone.
        store.remove(link.id);
    }
}

} // namespace ShareServiceGuiTestLocal
