/*
 * Stores, replaces, reads and deletes secrets through the desktop's Secret Service, and checks
 * what is reported when that service cannot be reached. The fixture first makes sure that a
 * service is available on the session bus; its tests then use random account names and delete what
 * they stored at the end. An empty text passed to Keychain::set means delete. The unreachable case
 * needs a different bus address and so runs in a child process, while the status texts are checked
 * without any keyring call.
 */
#include "KivKit/Uploads/Keychain.h"
#include "KivKit/Language/Lang.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdlib>

// Runs against a real Secret Service: inside `dbus-run-session` with an unlocked
// `gnome-keyring-daemon --components=secrets` (as the test scripts start it).

namespace {

bool secretServiceRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Comes first because the queries below need a live connection.
    if (!bus.isConnected())
        return false;
    const QString name = QStringLiteral("org.freedesktop.secrets");
    // A service that is not running yet still counts if the bus can start it on demand. A failed
    // query yields false or an empty list, so it reads as absent.
    return bus.interface()->isServiceRegistered(name).value()
        || bus.interface()->activatableServiceNames().value().contains(name);
}

// Tests run in parallel against one keyring: each uses accounts of its own.
QString freshAccount()
{
    return QStringLiteral("test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// What another tool sees: the secrets of the items with this schema and account.
QStringList secretsSeenBySecretTool(const QString& account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
        { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("xdg:schema"),
            QString::fromLatin1(Keychain::serviceName), QStringLiteral("account"), account });
    // Also false when the tool could not be started. The marker text equals no expected secret, so
    // the comparison fails with a readable message instead of an empty list.
    if (!tool.waitForFinished(10000))
        return { QStringLiteral("<secret-tool did not finish>") };
    QStringList secrets;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n')) {
        // The prefix is 9 characters long, hence mid(9). Only lines with the prefix are taken, so
        // a secret with a line feed would come back as its first line.
        if (line.startsWith(QLatin1String("secret = ")))
            secrets << line.mid(9);
    }
    return secrets;
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no keyring call is made
        // without a service.
        ASSERT_TRUE(secretServiceRunning())
            << "no Secret Service on the session bus: run under dbus-run-session with an unlocked "
               "gnome-keyring-daemon (scripts/run-tests.sh does)";
    }
};

TEST_F(KeychainTest, SetReplacesTheOneItemAndTheEmptyTextDeletesIt)
{
    const QString account = freshAccount();
    EXPECT_EQ(Keychain::get(account), std::nullopt);

    ASSERT_TRUE(Keychain::set(QStringLiteral("abc"), account));
    EXPECT_EQ(Keychain::get(account), QStringLiteral("abc"));
    ASSERT_TRUE(Keychain::set(QStringLiteral("def"), account));
    EXPECT_EQ(Keychain::get(account), QStringLiteral("def"));
    // get() alone could not tell a replaced item from a second one beside it. The outside tool
    // lists every match, and where it is not installed this check is left out.
    if (!QStandardPaths::findExecutable(QStringLiteral("secret-tool")).isEmpty()) {
        EXPECT_EQ(secretsSeenBySecretTool(account), QStringList { QStringLiteral("def") })
            << "one item, not two";
    }

    EXPECT_TRUE(Keychain::set(QString(), account));
    EXPECT_EQ(Keychain::get(account), std::nullopt);
    EXPECT_TRUE(Keychain::set(QString(), account)) << "deleting what is not there is no failure";
    EXPECT_EQ(Keychain::get(account), std::nullopt);
}

TEST_F(KeychainTest, SecretsKeepTheirTextAndStayWithTheirAccount)
{
    const QString first = freshAccount();
    const QString second = freshAccount();
    // Covers what encoding, trimming or line handling could change: a slash, letters outside
    // ASCII, an emoji, a trailing space and a line feed.
    const QString texts[] = {
        QStringLiteral("wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"),
        QStringLiteral("mật khẩu 🔑 with spaces "),
        QStringLiteral("line\nbreak"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Writes both accounts before reading either, so a write that landed in the wrong account
        // would show.
        ASSERT_TRUE(Keychain::set(text, first));
        ASSERT_TRUE(Keychain::set(QStringLiteral("other"), second));
        EXPECT_EQ(Keychain::get(first), text);
        EXPECT_EQ(Keychain::get(second), QStringLiteral("other"));
    }
    EXPECT_TRUE(Keychain::set(QString(), first));
    EXPECT_EQ(Keychain::get(second), QStringLiteral("other")) << "deleting one account leaves the other";
    // Deletes the second account too, so the test leaves nothing behind in the shared keyring.
    EXPECT_TRUE(Keychain::set(QString(), second));
}

// Without a reachable Secret Service nothing pretends to work. Runs in a fresh child process,
// whose session bus address leads nowhere.
TEST(KeychainUnreachableTest, GetAnswersNoneAndSetReportsFailure)
{
    // This style runs the test binary again for the child instead of only forking, so the child
    // cannot inherit a bus connection that is already open.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each failed expectation sets its own bit in the exit code: 1 for get, 2 for set, 4 for
    // delete. If set and delete both claimed success, the code would be 6. Deleting must fail
    // here, although deleting an absent item succeeds when a service answers.
    EXPECT_EXIT(
        {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vantle-test-bus");
            const bool getNone = !Keychain::get(QStringLiteral("s3.secret")).has_value();
            const bool setFails = !Keychain::set(QStringLiteral("abc"), QStringLiteral("s3.secret"));
            const bool deleteFails = !Keychain::set(QString(), QStringLiteral("s3.secret"));
            std::exit((getNone ? 0 : 1) | (setFails ? 0 : 2) | (deleteFails ? 0 : 4));
        },
        ::testing::ExitedWithCode(0), "");
}

// What the Upload page says after a keyring call, in both languages: a keyring that answered "no"
// says so, and only a keyring that is not there is called missing.
TEST(KeychainTextTest, EachStatusSaysWhatHappened)
{
    struct Row {
        Keychain::Status status;
        AppLanguage language;
        // Only the beginning of the message, so its ending can change without touching the table.
        const char* starts;
    };
    const Row rows[] = {
        { Keychain::Status::ok, AppLanguage::en, "" },
        { Keychain::Status::locked, AppLanguage::en,
            "The keyring was not unlocked, or its prompt was cancelled." },
        { Keychain::Status::locked, AppLanguage::vi,
            "Kho khoá chưa được mở khoá, hoặc hộp thoại của nó đã bị huỷ." },
        { Keychain::Status::unavailable, AppLanguage::en, "No keyring answered" },
        { Keychain::Status::unavailable, AppLanguage::vi, "Không có kho khoá nào trả lời" },
        { Keychain::Status::noAnswer, AppLanguage::en, "The keyring did not answer in time." },
        { Keychain::Status::noAnswer, AppLanguage::vi, "Kho khoá không trả lời kịp." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.starts));
        // The language is shared by the whole process and failureText follows it, so it has to be
        // set before the text is fetched.
        Lang::shared().setCurrent(row.language);
        const QString text = Keychain::failureText(row.status);
        // Needed beside the prefix check, because any text starts with the empty prefix of the ok
        // row.
        EXPECT_EQ(text.isEmpty(), row.status == Keychain::Status::ok);
        if (!text.isEmpty()) {
            EXPECT_TRUE(text.startsWith(QString::fromUtf8(row.starts))) << text.toStdString();
        }
    }
    // Puts the shared language back to English for tests that run later in this process.
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace
