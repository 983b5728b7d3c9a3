// The update checker against a feed served on loopback: the version rule, what a feed answer
// turns into, when checks happen (due-checks, a failed check retried, one check at a time), the
// timer's announcement and its 3-day quiet, where Download goes, and a feed that never ends.
#include "KivShell/Updates/UpdateChecker.h"

#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Kind = UpdateStatus::Kind;

TEST(UpdateCheckerTest, IsNewerComparesDottedNumbers)
{
    struct Row {
        const char* candidate;
        const char* current;
        bool newer;
    };
    const Row rows[] = {
        { "1.10", "1.9", true }, // numbers, not text
        { "1.2.0", "1.2", false }, // a missing place counts as 0
        { "1.2", "1.2.0", false },
        { "2", "1.99.99", true },
        { "1.3b", "1.0", false }, // a piece with a letter is 0: 1.3b is 1.0
        { "1.3b", "0.9", true },
        { "v2.0", "1.0", false }, // a leading letter makes the first piece 0
        { "1..2", "1.2", false }, // empty pieces are dropped: 1..2 is 1.2
        { "1..3", "1.2", true },
        { "+2", "1", true }, // a sign is part of the number
        { "-1.5", "0.1", false },
        { "0.-1", "0.0", false },
        { "1.+", "1.0", false }, // a sign alone is 0
        { "9223372036854775807", "9223372036854775806", true }, // the largest 64-bit number
        { "9223372036854775808", "1", false }, // overflow counts as 0
        { "9223372036854775808", "-1", true }, // … which is above -1, not far below it
        { "18446744073709551617", "0", false }, // not 1, as a number wrapped round would be
        { "-9223372036854775808", "-9223372036854775807", false },
        { "1. 2", "1.0", false }, // a blank makes the piece 0
        { "", "0", false },
        { "1.2.3", "1.2.3", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.candidate) + " vs " + row.current);
        EXPECT_EQ(
            UpdateChecker::isNewer(QString::fromLatin1(row.candidate), QString::fromLatin1(row.current)),
            row.newer);
    }
}

TEST(UpdateCheckerTest, JudgeTurnsAnswersIntoStatuses)
{
    struct Row {
        const char* name;
        bool complete;
        int status;
        QByteArray body;
        UpdateStatus expected;
    };
    const Row rows[] = {
        { "newer with a page", true, 200, R"({"version":"1.10","url":"https://vantle.app/get"})",
            UpdateStatus::available(QStringLiteral("1.10"), QUrl(QStringLiteral("https://vantle.app/get"))) },
        { "newer without a page", true, 200, R"({"version":"1.10"})",
            UpdateStatus::available(QStringLiteral("1.10"), std::nullopt) },
        { "same version, other spelling", true, 200, R"({"version":"1.9.0"})",
            UpdateStatus::of(Kind::latest) },
        { "older", true, 200, R"({"version":"1.2"})", UpdateStatus::of(Kind::latest) },
        // A page that would start a local handler is no page.
        { "file page", true, 200, R"({"version":"2.0","url":"file:///etc/passwd"})",
            UpdateStatus::available(QStringLiteral("2.0"), std::nullopt) },
        { "own scheme page", true, 200, R"({"version":"2.0","url":"vantle://grab/area"})",
            UpdateStatus::available(QStringLiteral("2.0"), std::nullopt) },
        { "page not a string", true, 200, R"({"version":"2.0","url":7})",
            UpdateStatus::available(QStringLiteral("2.0"), std::nullopt) },
        { "page not a URL", true, 200, R"({"version":"2.0","url":"http://"})",
            UpdateStatus::available(QStringLiteral("2.0"), std::nullopt) },
        { "version a number", true, 200, R"({"version":2})", UpdateStatus::of(Kind::failed) },
        { "no version", true, 200, R"({"url":"https://vantle.app"})", UpdateStatus::of(Kind::failed) },
        { "not JSON", true, 200, "<html>2.0</html>", UpdateStatus::of(Kind::failed) },
        { "a list", true, 200, R"(["2.0"])", UpdateStatus::of(Kind::failed) },
        { "empty body", true, 200, "", UpdateStatus::of(Kind::failed) },
        { "not modified", true, 304, R"({"version":"2.0"})", UpdateStatus::of(Kind::failed) },
        { "server error", true, 500, R"({"version":"2.0"})", UpdateStatus::of(Kind::failed) },
        { "cut short", false, 200, R"({"version":"2.0"})", UpdateStatus::of(Kind::failed) },
        // Laid out in a toast's title, a version of a million digits held the interface for long.
        { "a version of a million digits", true, 200,
            "{\"version\":\"99." + QByteArray(1'000'000, '9') + "\"}", UpdateStatus::of(Kind::failed) },
        { "more than a feed", true, 200, R"({"version":"2.0","pad":")" + QByteArray(100'000, ' ') + "\"}",
            UpdateStatus::of(Kind::failed) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UpdateStatus judged
            = UpdateChecker::judge(row.complete, row.status, row.body, QStringLiteral("1.9"));
        EXPECT_EQ(judged.kind, row.expected.kind);
        EXPECT_TRUE(judged == row.expected) << judged.version.toStdString();
        EXPECT_EQ(judged.url, row.expected.url);
    }
}

TEST(UpdateCheckerTest, StatusEqualityComparesVersionAndPageOfAvailable)
{
    const auto a = UpdateStatus::available(QStringLiteral("2.0"), QUrl(QStringLiteral("https://a.example")));
    EXPECT_TRUE(
        a == UpdateStatus::available(QStringLiteral("2.0"), QUrl(QStringLiteral("https://a.example"))));
    EXPECT_FALSE(
        a == UpdateStatus::available(QStringLiteral("2.1"), QUrl(QStringLiteral("https://a.example"))));
    EXPECT_FALSE(a == UpdateStatus::available(QStringLiteral("2.0"), std::nullopt));
    EXPECT_TRUE(UpdateStatus::available(QStringLiteral("2.0"), std::nullopt)
        == UpdateStatus::available(QStringLiteral("2.0"), std::nullopt));
    EXPECT_TRUE(UpdateStatus::of(Kind::failed) == UpdateStatus::of(Kind::failed));
    EXPECT_FALSE(UpdateStatus::of(Kind::failed) == UpdateStatus::of(Kind::latest));
}

// A checker over a feed on loopback, a clock the test moves, a private store and recorded toasts
// and opened pages.
class UpdateCheckerFeedTest : public ::testing::Test {
protected:
    struct Toast {
        QString title;
        QString subtitle;
        std::function<void()> download;
    };

    UpdateChecker::Services services()
    {
        UpdateChecker::Services s;
        s.clock = &clock;
        s.defaults = &store;
        s.feed = [this]() -> std::optional<QUrl> {
            if (noFeed)
                return std::nullopt;
            return QUrl(server.baseURL() + QStringLiteral("/feed.json"));
        };
        s.sandboxed = [this] { return sandboxed; };
        s.checksEnabled = [this] { return checksEnabled; };
        s.currentVersion = [] { return QStringLiteral("1.4.0"); };
        s.wallSeconds = [this] { return wall; };
        s.homePage = [] { return std::optional<QUrl>(QUrl(QStringLiteral("https://vantle.example"))); };
        s.openPage = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        s.showToast = [this](const QString& title, const QString& subtitle, const QString&,
                          std::function<void()> download, const QString&) {
            toasts.append({ title, subtitle, std::move(download) });
        };
        return s;
    }

    void serve(const QByteArray& body, int status = 200, int delayMs = 0)
    {
        server.handler = [body, status, delayMs](const TestHttpServer::Request&) {
            TestHttpServer::Response response = TestHttpServer::json(status, body);
            response.delayMs = delayMs;
            return response;
        };
    }

    // Waits until the check under way has ended.
    bool settle(UpdateChecker& checker)
    {
        return TestSupport::waitUntil([&] { return checker.status().kind != Kind::checking; });
    }

    // Moves the clock and lets a check the move started end.
    void advance(UpdateChecker& checker, double seconds)
    {
        clock.advance(seconds);
        ASSERT_TRUE(settle(checker));
    }

    QTemporaryDir folder;
    UserDefaults store { folder.filePath(QStringLiteral("defaults.json")) };
    ManualClock clock;
    TestHttpServer server;
    bool noFeed = false;
    bool sandboxed = false;
    bool checksEnabled = true;
    double wall = 1'700'000'000;
    QList<QUrl> opened;
    QList<Toast> toasts;
};

TEST_F(UpdateCheckerFeedTest, CheckSendsOneQuietRequestAndPublishesTheOutcome)
{
    serve(R"({"version":"1.10.0","url":"https://vantle.example/download"})");
    UpdateChecker checker(services());
    QList<Kind> seen;
    QObject::connect(&checker, &UpdateChecker::statusChanged, [&] { seen << checker.status().kind; });
    EXPECT_EQ(checker.status().kind, Kind::idle);

    checker.check();
    checker.check(); // one check at a time
    EXPECT_EQ(checker.status().kind, Kind::checking);
    ASSERT_TRUE(settle(checker));
    ASSERT_EQ(server.requests.size(), 1);
    const TestHttpServer::Request& request = server.requests.first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/feed.json");
    EXPECT_EQ(request.headers.value("user-agent"), "Vantle/1.4.0");
    EXPECT_FALSE(request.headers.contains("cookie"));
    EXPECT_TRUE(checker.status()
        == UpdateStatus::available(
            QStringLiteral("1.10.0"), QUrl(QStringLiteral("https://vantle.example/download"))));
    EXPECT_EQ(seen, (QList<Kind> { Kind::checking, Kind::available }));
    // A check the user started announces nothing.
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(UpdateCheckerFeedTest, BadAnswersEndFailedWithoutAToast)
{
    struct Row {
        const char* name;
        int status;
        QByteArray body;
    };
    const Row rows[] = {
        { "not JSON", 200, "version 2.0" },
        { "version a number", 200, R"({"version":2})" },
        { "server error", 500, R"({"version":"2.0"})" },
        { "not found", 404, "" },
        // Read no further than a feed's size, never whole.
        { "8 MB", 200, R"({"version":"2.0","pad":")" + QByteArray(8 * 1024 * 1024, ' ') + "\"}" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        serve(row.body, row.status);
        UpdateChecker checker(services());
        checker.start();
        advance(checker, UpdateChecker::firstTickSeconds); // a timer check, which would announce
        EXPECT_EQ(checker.status().kind, Kind::failed);
        EXPECT_TRUE(toasts.isEmpty());
    }
}

TEST_F(UpdateCheckerFeedTest, NoServerAndASlowServerFail)
{
    {
        UpdateChecker::Services s = services();
        // Nothing listens on this port of loopback once the probe has closed.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(probe.serverPort()));
        probe.close();
        s.feed = [closed] { return std::optional<QUrl>(closed); };
        UpdateChecker checker(s);
        checker.check();
        ASSERT_TRUE(settle(checker));
        EXPECT_EQ(checker.status().kind, Kind::failed);
    }
    {
        serve(R"({"version":"2.0"})", 200, 2000);
        UpdateChecker::Services s = services();
        s.timeoutMs = 300;
        UpdateChecker checker(s);
        checker.check();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return checker.status().kind != Kind::checking; }, std::chrono::milliseconds(1500)));
        EXPECT_EQ(checker.status().kind, Kind::failed);
    }
}

// A feed that answers at once and then sends its body a byte at a time, more often than the
// deadline: a timeout that restarts with each byte never ends such a check. The check has one
// deadline for all of it.
TEST_F(UpdateCheckerFeedTest, AFeedThatDripsBytesEndsAtTheCheckDeadline)
{
    QTcpServer dripping;
    ASSERT_TRUE(dripping.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&dripping, &QTcpServer::newConnection, [&dripping] {
        while (QTcpSocket* socket = dripping.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n{");
            auto* drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            drip->start(50);
        }
    });
    UpdateChecker::Services s = services();
    const QUrl feed(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(dripping.serverPort()));
    s.feed = [feed] { return std::optional<QUrl>(feed); };
    s.timeoutMs = 800;
    UpdateChecker checker(s);
    checker.check();
    // The limit only ends a failing test: the drip would go on for more than 13 hours.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return checker.status().kind != Kind::checking; }, std::chrono::seconds(60)));
    EXPECT_EQ(checker.status().kind, Kind::failed);
}

TEST_F(UpdateCheckerFeedTest, DueChecksFollowTheIntervalAndRetryAFailureAtOnce)
{
    serve("", 500);
    UpdateChecker checker(services());
    checker.checkIfDue(21'600); // never checked: due
    ASSERT_TRUE(settle(checker));
    ASSERT_EQ(server.requests.size(), 1);
    ASSERT_EQ(checker.status().kind, Kind::failed);

    serve(R"({"version":"1.4"})");
    clock.advance(60);
    checker.checkIfDue(21'600); // a failed check is retried however recent
    ASSERT_TRUE(settle(checker));
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(checker.status().kind, Kind::latest);

    clock.advance(21'000);
    checker.checkIfDue(21'600); // 21,000 s since the last start: not due
    EXPECT_EQ(server.requests.size(), 2);
    clock.advance(600);
    checker.checkIfDue(21'600); // 21,600 s: due
    ASSERT_TRUE(settle(checker));
    EXPECT_EQ(server.requests.size(), 3);
}

TEST_F(UpdateCheckerFeedTest, NothingIsRequestedWithoutAFeedInTheSandboxOrWithChecksOff)
{
    serve(R"({"version":"9.0"})");
    struct Row {
        const char* name;
        bool noFeed;
        bool sandboxed;
        bool checksEnabled;
        bool buttonChecks; // the About page's button ignores the setting
    };
    const Row rows[] = {
        { "no feed", true, false, true, false },
        { "sandboxed", false, true, true, false },
        { "checks off", false, false, false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.requests.clear();
        noFeed = row.noFeed;
        sandboxed = row.sandboxed;
        checksEnabled = row.checksEnabled;
        UpdateChecker checker(services());
        checker.start();
        checker.checkIfDue(0);
        clock.advance(UpdateChecker::tickIntervalSeconds * 2);
        TestSupport::drainMainQueue();
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_EQ(checker.status().kind, Kind::idle);
        checker.check();
        ASSERT_TRUE(settle(checker));
        EXPECT_EQ(server.requests.size(), row.buttonChecks ? 1 : 0);
    }
}

TEST_F(UpdateCheckerFeedTest, TimerAnnouncesOnceEveryThreeDaysAndANewerVersionAtOnce)
{
    serve(R"({"version":"2.0"})");
    UpdateChecker checker(services());
    checker.start();
    checker.start(); // once
    clock.advance(UpdateChecker::firstTickSeconds - 1);
    EXPECT_TRUE(server.requests.isEmpty());
    advance(checker, 1);
    ASSERT_EQ(server.requests.size(), 1);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0].title, QStringLiteral("Vantle 2.0 is available"));
    EXPECT_EQ(
        toasts[0].subtitle, QStringLiteral("You have 1.4.0. Download the new version from vantle.example."));
    const auto record = store.mapValue(UpdateChecker::announcedKey);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value(QStringLiteral("version")).toString(), QStringLiteral("2.0"));
    EXPECT_DOUBLE_EQ(record->value(QStringLiteral("at")).toDouble(), wall);

    // 12 hours later: the same version, silent.
    wall += UpdateChecker::tickIntervalSeconds;
    advance(checker, UpdateChecker::tickIntervalSeconds - UpdateChecker::firstTickSeconds);
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(toasts.size(), 1);
    // The first tick 3 days or more after the announcement shows it again.
    for (int tick = 0; tick < 5; ++tick) {
        wall += UpdateChecker::tickIntervalSeconds;
        advance(checker, UpdateChecker::tickIntervalSeconds);
    }
    EXPECT_EQ(toasts.size(), 2);
    // A newer version is announced at the next tick.
    serve(R"({"version":"2.1"})");
    wall += UpdateChecker::tickIntervalSeconds;
    advance(checker, UpdateChecker::tickIntervalSeconds);
    ASSERT_EQ(toasts.size(), 3);
    EXPECT_EQ(toasts[2].title, QStringLiteral("Vantle 2.1 is available"));
}

TEST_F(UpdateCheckerFeedTest, AButtonCheckAnnouncesOnlyWhenATickCameMeanwhile)
{
    serve(R"({"version":"3.0"})", 200, 400);
    UpdateChecker checker(services());
    checker.start();
    checker.check();
    EXPECT_EQ(checker.status().kind, Kind::checking);
    // The first tick comes while the button's check runs: that check consumes it.
    clock.advance(UpdateChecker::firstTickSeconds);
    ASSERT_TRUE(settle(checker));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(UpdateCheckerFeedTest, WrongTypedAnnouncementRecordsReadAsAbsent)
{
    serve(R"({"version":"2.0"})");
    const QVariant records[] = {
        QVariant(QStringLiteral("2.0")),
        QVariant(QVariantMap { { QStringLiteral("version"), 2.0 }, { QStringLiteral("at"), wall } }),
        QVariant(QVariantMap { { QStringLiteral("version"), QStringLiteral("2.0") },
            { QStringLiteral("at"), QStringLiteral("now") } }),
    };
    for (const QVariant& record : records) {
        SCOPED_TRACE(record.toString().toStdString());
        toasts.clear();
        ASSERT_TRUE(store.setObject(UpdateChecker::announcedKey, record));
        UpdateChecker checker(services());
        checker.start();
        advance(checker, UpdateChecker::firstTickSeconds);
        EXPECT_EQ(toasts.size(), 1);
    }
}

TEST_F(UpdateCheckerFeedTest, DownloadOpensTheFeedPageElseTheHomePage)
{
    struct Row {
        const char* name;
        QByteArray body;
        QUrl expected;
    };
    const Row rows[] = {
        { "page", R"({"version":"2.0","url":"https://vantle.example/v2"})",
            QUrl(QStringLiteral("https://vantle.example/v2")) },
        { "no page", R"({"version":"2.0"})", QUrl(QStringLiteral("https://vantle.example")) },
        { "file page", R"({"version":"2.0","url":"file:///bin/sh"})",
            QUrl(QStringLiteral("https://vantle.example")) },
        { "latest", R"({"version":"1.0"})", QUrl(QStringLiteral("https://vantle.example")) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        opened.clear();
        serve(row.body);
        UpdateChecker checker(services());
        checker.check();
        ASSERT_TRUE(settle(checker));
        checker.download();
        EXPECT_EQ(opened, QList<QUrl> { row.expected });
    }
}

TEST_F(UpdateCheckerFeedTest, TheToastsDownloadButtonOpensThePage)
{
    serve(R"({"version":"2.0","url":"https://vantle.example/v2"})");
    UpdateChecker checker(services());
    checker.start();
    advance(checker, UpdateChecker::firstTickSeconds);
    ASSERT_EQ(toasts.size(), 1);
    toasts[0].download();
    EXPECT_EQ(opened, QList<QUrl> { QUrl(QStringLiteral("https://vantle.example/v2")) });
}

} // namespace
