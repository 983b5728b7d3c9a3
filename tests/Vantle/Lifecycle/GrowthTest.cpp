// The usage counts: what leaves (five members, only with consent) on a service on loopback, the
// queue of an undecided user, the installation id, the capture counter and the consent question.
#include "Vantle/Lifecycle/Growth.h"

#include "KivKit/Settings/AppSettings.h"
#include "ManualClock.h"
#include "Platform/UserDefaults.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "Vantle/Share/ServiceClient.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Each outside part of Growth is swapped for one a test can steer: a settings file in a temporary
// folder, a clock moved by hand, a server on loopback and plain members. The lambdas from
// services() capture the fixture and read those members when called, so a test may change
// `answer`, `canAsk` or `sandboxed` after Growth was built. Bodies are noted in `posted` as they
// are sent, and received() holds that list against what the server got.
class GrowthTest : public ::testing::Test {
protected:
    Growth::Services services()
    {
        Growth::Services s;
        s.defaults = &store;
        s.clock = &clock;
        // Writes the same key that setConsent() writes, so an answer to the question and a choice
        // made elsewhere end up in one place and consent() sees either.
        s.storeConsent
            = [this](bool granted) { store.setBool(AppSettings::Keys::analyticsEnabled, granted); };
        // The body is noted before the request starts, so `posted` keeps the sending order
        // whatever order the connections deliver in. The reply is ignored: the tests judge by what
        // reached the server.
        s.post = [this](const QJsonObject& body) {
            posted << body;
            ServiceClient::sendServiceRequest(QUrl(server.baseURL()), QStringLiteral("POST"),
                QStringLiteral("/api/event"), body, [](int, std::optional<QJsonObject>) {});
        };
        s.sandboxed = [this] { return sandboxed; };
        s.version = [] { return QStringLiteral("1.4.0"); };
        s.service = [this]() -> std::optional<QUrl> {
            if (!withService)
                return std::nullopt;
            return QUrl(server.baseURL());
        };
        // Replies inside the call itself, so the consent is already decided when the
        // clock.advance() that set off the question returns.
        s.ask = [this](const std::function<void(bool)>& reply) {
            ++asked;
            reply(answer);
        };
        s.canAsk = [this] { return canAsk; };
        return s;
    }

    // Undecided is the absence of the key, not a stored false: false would count as a refusal.
    void setConsent(std::optional<bool> granted)
    {
        if (granted)
            store.setBool(AppSettings::Keys::analyticsEnabled, *granted);
        else
            store.remove(AppSettings::Keys::analyticsEnabled);
    }

    // The bodies the service received once `count` have arrived, in the order they were sent:
    // posts travel over several connections at once and may arrive in another order.
    QList<QJsonObject> received(qsizetype count)
    {
        EXPECT_TRUE(TestSupport::waitUntil([&] { return server.requests.size() >= count; }));
        // The condition never holds, so this is a plain pause of 100 ms. It gives a surplus
        // request time to arrive; without it the check for unsent events below could run too early
        // to see one.
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(100));
        QList<QJsonObject> arrived;
        for (const TestHttpServer::Request& request : server.requests) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.target, "/api/event");
            EXPECT_EQ(request.headers.value("content-type"), "application/json");
            arrived << QJsonDocument::fromJson(request.body).object();
        }
        QList<QJsonObject> bodies;
        // Walking `posted` rather than `arrived` gives the result its sending order. removeOne()
        // takes out a single match, so equal events are counted one by one: two sent and one
        // arrived gives one body and one failure.
        for (const QJsonObject& sent : std::as_const(posted)) {
            if (arrived.removeOne(sent))
                bodies << sent;
            else
                ADD_FAILURE() << "a sent event never arrived: " << QJsonDocument(sent).toJson().toStdString();
        }
        // Whatever is left had no partner among the sent bodies: a stray event, or one delivered
        // twice.
        EXPECT_TRUE(arrived.isEmpty()) << "the service received events that were not sent";
        return bodies;
    }

    static QStringList names(const QList<QJsonObject>& bodies)
    {
        QStringList list;
        for (const QJsonObject& body : bodies)
            list << body.value(QStringLiteral("event")).toString();
        return list;
    }

    // Must stay declared before `store`, whose initializer asks it for a path; members are built
    // in the order of their declaration.
    QTemporaryDir folder;
    UserDefaults store { folder.filePath(QStringLiteral("defaults.json")) };
    ManualClock clock;
    TestHttpServer server;
    // received() does not empty this list, so a test that calls it more than once has to clear
    // both this and server.requests in between.
    QList<QJsonObject> posted;
    bool sandboxed = false;
    bool answer = true;
    bool withService = true;
    bool canAsk = true;
    int asked = 0;
};

TEST_F(GrowthTest, AnEventCarriesExactlyFiveMembers)
{
    setConsent(true);
    store.setString(Growth::installKey, QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
    for (const bool sandbox : { false, true }) {
        SCOPED_TRACE(sandbox ? "sandboxed" : "direct");
        // received() compares the two lists as wholes. An event left from the first round would
        // satisfy the wait at once and turn up as a second body.
        server.requests.clear();
        posted.clear();
        sandboxed = sandbox;
        Growth growth(services());
        growth.track(QStringLiteral("share_created"), { { QStringLiteral("expiry"), QStringLiteral("7") } });
        const QList<QJsonObject> bodies = received(1);
        // Stops the test here on a mismatch, because first() below needs a list that is not empty.
        ASSERT_EQ(bodies.size(), 1);
        const QJsonObject body = bodies.first();
        // keys() returns the names sorted, hence the alphabetical list. Comparing the whole list
        // makes an added member fail as surely as a missing one.
        EXPECT_EQ(body.keys(),
            (QStringList { QStringLiteral("channel"), QStringLiteral("event"), QStringLiteral("install"),
                QStringLiteral("params"), QStringLiteral("version") }));
        // An upper-case id that reads as a UUID goes out as it is stored.
        EXPECT_EQ(body.value(QStringLiteral("install")).toString(),
            QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
        EXPECT_EQ(body.value(QStringLiteral("event")).toString(), QStringLiteral("share_created"));
        EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QStringLiteral("1.4.0"));
        EXPECT_EQ(body.value(QStringLiteral("channel")).toString(),
            sandbox ? QStringLiteral("appstore") : QStringLiteral("web"));
        EXPECT_EQ(body.value(QStringLiteral("params")).toObject(),
            (QJsonObject { { QStringLiteral("expiry"), QStringLiteral("7") } }));
    }
}

// The queue holds 20 events and turns away the newest: e0 to e19 stay, e20 to e24 are dropped.
TEST_F(GrowthTest, TwentyFiveUndecidedEventsKeepTheFirstTwentyUntilConsent)
{
    setConsent(std::nullopt);
    Growth growth(services());
    for (int i = 0; i < 25; ++i)
        growth.track(QStringLiteral("e%1").arg(i), {});
    // Gives a wrongly sent event 200 ms to reach the server; checked at once, the empty list would
    // prove nothing.
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(server.requests.isEmpty()) << "nothing leaves before the user agreed";
    ASSERT_EQ(growth.pending().size(), 20);

    setConsent(true);
    // setConsent() changes the store without telling Growth, so the test has to start the flush
    // itself. "later" is tracked after it and must come behind the 20 queued events, 21 in all.
    growth.flushPending();
    growth.track(QStringLiteral("later"), {});
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QStringLiteral("e%1").arg(i);
    expected << QStringLiteral("later");
    EXPECT_EQ(names(received(21)), expected);
    EXPECT_TRUE(growth.pending().isEmpty());
}

TEST_F(GrowthTest, ConsentReadsTheSettingAndAnythingElseAsUndecided)
{
    struct Row {
        const char* name;
        QVariant stored;
        UsageConsent consent;
    };
    // An invalid QVariant stands for a missing key. The text "true" and the number 1 would both
    // convert to true, so these rows require that the stored type be a real bool.
    const Row rows[] = {
        { "absent", QVariant(), UsageConsent::undecided },
        { "granted", QVariant(true), UsageConsent::granted },
        { "refused", QVariant(false), UsageConsent::refused },
        { "a text", QVariant(QStringLiteral("true")), UsageConsent::undecided },
        { "a number", QVariant(qint64(1)), UsageConsent::undecided },
    };
    // One instance serves all the rows, so consent() has to look at the store on each call rather
    // than remember an earlier answer.
    Growth growth(services());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored.isValid())
            store.setObject(AppSettings::Keys::analyticsEnabled, row.stored);
        else
            store.remove(AppSettings::Keys::analyticsEnabled);
        EXPECT_EQ(growth.consent(), row.consent);
    }
}

TEST_F(GrowthTest, InstallIDIsKeptWhenItIsAUUIDAndReplacedOtherwise)
{
    struct Row {
        const char* name;
        QVariant stored;
        bool kept;
    };
    const Row rows[] = {
        { "lower case", QVariant(QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301")), true },
        { "upper case", QVariant(QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301")), true },
        { "not a UUID", QVariant(QStringLiteral("abc")), false },
        { "a number", QVariant(qint64(42)), false },
        { "absent", QVariant(), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.stored.isValid())
            store.setObject(Growth::installKey, row.stored);
        else
            store.remove(Growth::installKey);
        // Built anew once the row's value is stored, so an id remembered by an earlier instance
        // cannot pass for this row's.
        Growth growth(services());
        const QString id = growth.installID();
        if (row.kept) {
            EXPECT_EQ(id, row.stored.toString());
        } else {
            // QUuid::fromString() gives a null UUID for text it cannot read, so this says the
            // replacement is well formed. New ids are lower case, while a stored upper-case one is
            // kept as it is.
            EXPECT_FALSE(QUuid::fromString(id).isNull());
            EXPECT_EQ(id, id.toLower());
            EXPECT_EQ(store.stringValue(Growth::installKey), id);
        }
        EXPECT_EQ(growth.installID(), id) << "asked again, the same id";
    }
}

TEST_F(GrowthTest, CapturesCountFirstAndThirdAndAskOnceFourSecondsAfterTheFirst)
{
    setConsent(std::nullopt);
    Growth growth(services());
    growth.noteCapture(QStringLiteral("editor"));
    // Stops a tenth of a second short of the delay; the next step lands on it. Together they pin
    // the moment of the question from both sides.
    clock.advance(Growth::consentDelaySeconds - 0.1);
    EXPECT_EQ(asked, 0);
    clock.advance(0.1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(growth.consent(), UsageConsent::granted);
    // These are captures two, three and four. Only the third sends an event, so the counter ends
    // at 4 while the server gets two events.
    growth.noteCapture(QStringLiteral("copy"));
    growth.noteCapture(QStringLiteral("save"));
    growth.noteCapture(QStringLiteral("save"));
    clock.advance(60);
    EXPECT_EQ(asked, 1) << "asked only after the first capture";
    EXPECT_EQ(store.integerValue(Growth::capturesKey), 4);

    // first_capture was queued while the user was undecided and goes out without a flushPending()
    // here: the yes to the question releases the queue by itself.
    const QList<QJsonObject> bodies = received(2);
    EXPECT_EQ(
        names(bodies), (QStringList { QStringLiteral("first_capture"), QStringLiteral("activation_3caps") }));
    EXPECT_EQ(bodies[0].value(QStringLiteral("params")).toObject(),
        (QJsonObject { { QStringLiteral("mode"), QStringLiteral("editor") } }));
    EXPECT_EQ(bodies[1].value(QStringLiteral("params")).toObject(), QJsonObject {});
}

TEST_F(GrowthTest, RefusingDropsTheQueueAndEverythingLater)
{
    setConsent(std::nullopt);
    answer = false;
    Growth growth(services());
    growth.noteCapture(QStringLiteral("editor"));
    growth.track(QStringLiteral("share_created"), {});
    // The two are first_capture, from the capture, and share_created.
    EXPECT_EQ(growth.pending().size(), 2);
    clock.advance(Growth::consentDelaySeconds);
    EXPECT_EQ(growth.consent(), UsageConsent::refused);
    EXPECT_TRUE(growth.pending().isEmpty());
    growth.track(QStringLiteral("share_created"), {});
    // These bring the captures to three, where activation_3caps would be due; the refusal has to
    // hold that one back too.
    growth.noteCapture(QStringLiteral("editor"));
    growth.noteCapture(QStringLiteral("editor"));
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(GrowthTest, TheQuestionWaitsForTheCaptureAndSkipsADecidedUser)
{
    setConsent(std::nullopt);
    Growth growth(services());
    growth.noteCapture(QStringLiteral("editor"));
    // A capture runs when the 4 s are up: the question waits for it to end.
    canAsk = false;
    // Goes three seconds past the delay, so the question comes due while it is blocked. It must be
    // put off, not lost: one askRetrySeconds after the block lifts it appears.
    clock.advance(Growth::consentDelaySeconds + 3);
    EXPECT_EQ(asked, 0);
    canAsk = true;
    clock.advance(Growth::askRetrySeconds);
    EXPECT_EQ(asked, 1);

    // A user who decided in the Help menu meanwhile is not asked.
    store.remove(Growth::capturesKey);
    // The question above was answered with yes, so both the counter and the consent are removed to
    // make the next capture a first one by an undecided user.
    setConsent(std::nullopt);
    growth.noteCapture(QStringLiteral("editor"));
    // The decision falls between the capture and the end of the delay, so the consent has to be
    // looked at when the question is due, not only when it is planned.
    setConsent(false);
    clock.advance(Growth::consentDelaySeconds);
    EXPECT_EQ(asked, 1);
    // A user who decided before the first capture is never asked.
    store.remove(Growth::capturesKey);
    setConsent(true);
    growth.noteCapture(QStringLiteral("editor"));
    clock.advance(Growth::consentDelaySeconds);
    EXPECT_EQ(asked, 1);
}

// A build that names no usage-count service can never send anything: nobody is asked, whatever
// the captures, and the Help menu's word still decides.
TEST_F(GrowthTest, ABuildWithoutAServiceNeverAsks)
{
    setConsent(std::nullopt);
    withService = false;
    Growth growth(services());
    growth.noteCapture(QStringLiteral("editor"));
    // Runs well past the delay for the timed question, then calls askConsent() directly: neither
    // way may reach the user or store an answer.
    clock.advance(Growth::consentDelaySeconds + 60);
    growth.askConsent();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(growth.consent(), UsageConsent::undecided);
}

TEST_F(GrowthTest, AWrongTypedCounterStartsAgain)
{
    setConsent(true);
    // Read as the number 2, this text would make the next capture the third and send
    // activation_3caps. Starting again gives a count of 1 and first_capture.
    store.setString(Growth::capturesKey, QStringLiteral("2"));
    Growth growth(services());
    growth.noteCapture(QStringLiteral("save"));
    EXPECT_EQ(store.integerValue(Growth::capturesKey), 1);
    EXPECT_EQ(names(received(1)), QStringList { QStringLiteral("first_capture") });
}

TEST(GrowthServiceTest, AnEmptyOrMalformedServiceAddressSendsNothing)
{
    TestHttpServer server;
    const QString addresses[] = { QString(), QStringLiteral("not a url"), QStringLiteral("ftp://127.0.0.1/"),
        QStringLiteral("http://"), QStringLiteral("file:///tmp/events") };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        // No call here is expected to report -1, so the wait ends only once the callback has run.
        // A request that cannot be made still calls back, with status 0.
        int status = -1;
        ServiceClient::sendServiceRequest(QUrl(address), QStringLiteral("POST"), QStringLiteral("/api/event"),
            QJsonObject {}, [&](int answered, std::optional<QJsonObject>) { status = answered; });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return status != -1; }));
        EXPECT_EQ(status, 0);
    }
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace
