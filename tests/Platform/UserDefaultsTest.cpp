#include "Platform/UserDefaults.h"

#include "Platform/ProcessEnd.h"

#include "HostileFiles.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }
};

TEST_F(UserDefaultsTest, ValuesKeepTheirKindAcrossAReload)
{
    const QDateTime date = QDateTime(QDate(2026, 3, 4), QTime(9, 5, 3, 250), Qt::UTC);
    {
        UserDefaults store(path());
        ASSERT_TRUE(store.setBool("b", true));
        ASSERT_TRUE(store.setInteger("i", 20000));
        ASSERT_TRUE(store.setReal("r", 2.5));
        ASSERT_TRUE(store.setString("s", "true"));
        ASSERT_TRUE(store.setData("d", QByteArray("\x00\x01\xff", 3)));
        ASSERT_TRUE(store.setDate("t", date));
        ASSERT_TRUE(store.setObject("l", QStringList { "vi-VT", "en-US" }));
        ASSERT_TRUE(store.setObject("m", QVariantMap { { "x", 1 }, { "y", QVariantList { true, "z" } } }));
    }
    UserDefaults store(path());
    struct Row {
        const char* key;
        UserDefaults::Kind kind;
    };
    const Row rows[] = {
        { "b", UserDefaults::Kind::Bool },
        { "i", UserDefaults::Kind::Integer },
        { "r", UserDefaults::Kind::Real },
        { "s", UserDefaults::Kind::String },
        { "d", UserDefaults::Kind::Data },
        { "t", UserDefaults::Kind::Date },
        { "l", UserDefaults::Kind::List },
        { "m", UserDefaults::Kind::Map },
        { "missing", UserDefaults::Kind::Absent },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store.kind(row.key), row.kind);
    }
    EXPECT_EQ(store.boolValue("b"), true);
    EXPECT_EQ(store.integerValue("i"), 20000);
    EXPECT_EQ(store.realValue("r"), 2.5);
    EXPECT_EQ(store.stringValue("s"), QStringLiteral("true"));
    EXPECT_EQ(store.dataValue("d"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(store.dateValue("t"), date);
    EXPECT_EQ(store.listValue("l"), (QVariantList { "vi-VT", "en-US" }));
    const QVariantMap map = *store.mapValue("m");
    EXPECT_EQ(map.value("x").toLongLong(), 1);
    EXPECT_EQ(map.value("y").toList().value(1).toString(), "z");
}

TEST_F(UserDefaultsTest, ReadsOfAnotherKindAreAbsent)
{
    UserDefaults store(path());
    ASSERT_TRUE(store.setString("s", "true"));
    ASSERT_TRUE(store.setInteger("i", 1));
    ASSERT_TRUE(store.setReal("r", 2.5));
    EXPECT_FALSE(store.boolValue("s").has_value());
    EXPECT_FALSE(store.integerValue("s").has_value());
    EXPECT_FALSE(store.boolValue("i").has_value());
    EXPECT_FALSE(store.stringValue("i").has_value());
    EXPECT_FALSE(store.integerValue("r").has_value());
    // An integer is also a real number; nothing else converts.
    EXPECT_EQ(store.realValue("i"), 1.0);
}

TEST_F(UserDefaultsTest, HandWrittenFileIsReadWithJsonKinds)
{
    TestSupport::writeFile(path(), R"({"n": 3.0, "h": 2.5, "s": "3", "bad": null, "arr": ["a", 5]})");
    UserDefaults store(path());
    EXPECT_EQ(store.integerValue("n"), 3);
    EXPECT_EQ(store.realValue("h"), 2.5);
    EXPECT_EQ(store.stringValue("s"), QStringLiteral("3"));
    EXPECT_FALSE(store.contains("bad"));
    const QVariantList list = *store.listValue("arr");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(UserDefaults::kindOf(list[1]), UserDefaults::Kind::Integer);
}

TEST_F(UserDefaultsTest, DamagedFileIsKeptAndTheStoreStartsEmpty)
{
    TestSupport::writeFile(path(), "{ not json");
    UserDefaults store(path());
    EXPECT_TRUE(store.keys().isEmpty());
    EXPECT_EQ(TestSupport::readFile(path() + ".damaged"), QByteArray("{ not json"));
    ASSERT_TRUE(store.setBool("b", false));
    UserDefaults again(path());
    EXPECT_EQ(again.boolValue("b"), false);
}

// Anything may stand at the settings file's name: a FIFO (whose open would wait for a writer for
// good, where not even SIGTERM ends the program), a link to /dev/zero (read until memory runs out),
// a link loop, a file grown to 150 MB. The store starts empty at once, and its first write puts a
// file of its own there.
TEST_F(UserDefaultsTest, WhatIsNoSettingsFileIsNotReadAndTheFirstWriteReplacesIt)
{
    QList<HostileFile> rows = HostileFiles::make(dir.path(), QStringLiteral(".json"));
    const QString grown = dir.filePath(QStringLiteral("grown.json"));
    {
        QFile file(grown);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"a\": true, \"pad\": \"");
        ASSERT_EQ(::ftruncate(file.handle(), 150LL * 1024 * 1024), 0);
    }
    rows.append({ QStringLiteral("a 150 MB file"), grown });
    for (const HostileFile& row : rows) {
        SCOPED_TRACE(row.kind.toStdString());
        UserDefaults store(row.path);
        EXPECT_TRUE(store.keys().isEmpty());
        ASSERT_TRUE(store.setBool(QStringLiteral("written"), true));
        EXPECT_TRUE(QFileInfo(row.path).isFile());
        EXPECT_FALSE(QFileInfo(row.path).isSymLink());
        EXPECT_EQ(UserDefaults(row.path).boolValue(QStringLiteral("written")), true);
    }
}

TEST_F(UserDefaultsTest, OneBadValueCostsOnlyItsOwnKey)
{
    // Each row breaks the whole file for a strict reader; every readable key must stay.
    struct Row {
        const char* name;
        QByteArray text;
        QStringList kept;
    };
    const Row rows[] = {
        { "number out of range", "{\"a\": 1, \"big\": 1e999, \"s\": \"x\"}", { "a", "s" } },
        { "invalid UTF-8", "{\"a\": true, \"bad\": \"\xff\xfe\", \"list\": [1, 2]}", { "a", "list" } },
        { "cut off", "{\"a\": 1, \"b\": {\"c\": 2}, \"d\": [1, ", { "a", "b" } },
        // Hand edits: a line added without its comma, a mistyped word, a stray word between members.
        { "commas missing", "{\"a\": 1\n \"b\": \"x\"\n \"c\": [1]\n \"d\": {\"e\": 2}\n \"f\": true}",
            { "a", "b", "c", "d", "f" } },
        { "mistyped words", "{\"a\": tru, \"b\": 2, \"c\": yes please, \"d\": \"ok\"}", { "b", "d" } },
        { "a stray word", "{\"a\": 1, oops, \"b\": 2 }", { "a", "b" } },
        { "not an object", "[1, 2, 3]", {} },
        { "nested braces in strings", "{\"t\": \"{]}\", \"x\": 1e999, \"u\": 5}", { "t", "u" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        TestSupport::writeFile(path(), row.text);
        UserDefaults store(path());
        QStringList keys = store.keys();
        keys.sort();
        EXPECT_EQ(keys, row.kept);
        EXPECT_EQ(store.damagedCopy(), path() + ".damaged");
        EXPECT_EQ(TestSupport::readFile(path() + ".damaged"), row.text);
        // The store went back to a clean file at once: the next start reads it without a word.
        UserDefaults again(path());
        EXPECT_FALSE(again.damagedCopy());
        EXPECT_EQ(again.keys().size(), row.kept.size());
    }
    EXPECT_EQ(UserDefaults(path()).integerValue("u"), 5);
}

TEST_F(UserDefaultsTest, ASecondDamagedFileKeepsTheFirstCopy)
{
    TestSupport::writeFile(path(), "{ first");
    EXPECT_EQ(UserDefaults(path()).damagedCopy(), path() + ".damaged");
    TestSupport::writeFile(path(), "{ second");
    EXPECT_EQ(UserDefaults(path()).damagedCopy(), path() + ".2.damaged");
    EXPECT_EQ(TestSupport::readFile(path() + ".damaged"), QByteArray("{ first"));
    EXPECT_EQ(TestSupport::readFile(path() + ".2.damaged"), QByteArray("{ second"));
}

TEST_F(UserDefaultsTest, FileIsPrivateToTheUser)
{
    UserDefaults store(path());
    ASSERT_TRUE(store.setString("k", "v"));
    EXPECT_EQ(QFile(path()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

TEST_F(UserDefaultsTest, RemoveDeletesTheKeyOnDisk)
{
    UserDefaults store(path());
    ASSERT_TRUE(store.setString("k", "v"));
    ASSERT_TRUE(store.remove("k"));
    UserDefaults again(path());
    EXPECT_FALSE(again.contains("k"));
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing)
{
    UserDefaults store(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 50; ++i)
                (void)store.setInteger(QStringLiteral("k%1.%2").arg(t).arg(i), i);
        });
    for (auto& thread : threads)
        thread.join();
    UserDefaults again(path());
    EXPECT_EQ(again.keys().size(), 200);
}

// A deferred value is read back at once, but the file (what a killed process leaves, and what the
// next start reads) holds the value written before until something writes the store.
TEST_F(UserDefaultsTest, ADeferredValueReachesTheFileWithTheNextWrite)
{
    struct Row {
        const char* name;
        std::function<void(std::unique_ptr<UserDefaults>&)> write;
    };
    const Row rows[] = {
        { "flush", [](std::unique_ptr<UserDefaults>& store) { EXPECT_TRUE(store->flush()); } },
        { "a write of another key",
            [](std::unique_ptr<UserDefaults>& store) { EXPECT_TRUE(store->setBool("other", true)); } },
        { "a key removed", [](std::unique_ptr<UserDefaults>& store) { EXPECT_TRUE(store->remove("kept")); } },
        { "the store's end", [](std::unique_ptr<UserDefaults>& store) { store.reset(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(path());
        auto store = std::make_unique<UserDefaults>(path());
        ASSERT_TRUE(store->setString("mode", "text"));
        ASSERT_TRUE(store->setString("kept", "v"));
        ASSERT_TRUE(store->setObjectDeferred("mode", QStringLiteral("table")));
        ASSERT_TRUE(store->setObjectDeferred("mode", QStringLiteral("info")));
        EXPECT_EQ(store->stringValue("mode"), QStringLiteral("info"));
        EXPECT_EQ(UserDefaults(path()).stringValue("mode"), QStringLiteral("text")) << "not written yet";
        // Reading the file again keeps what is newer than the file.
        store->reload();
        EXPECT_EQ(store->stringValue("mode"), QStringLiteral("info"));

        row.write(store);
        EXPECT_EQ(UserDefaults(path()).stringValue("mode"), QStringLiteral("info"));
    }
    // A value of no stored kind is refused, as by a write.
    UserDefaults store(path());
    EXPECT_FALSE(store.setObjectDeferred("mode", QVariant::fromValue(QPoint(1, 2))));
    EXPECT_EQ(store.stringValue("mode"), QStringLiteral("info"));
}

TEST_F(UserDefaultsTest, ADeferredValueOfTheStandardStoreReachesTheFileWhenTheProcessEndsQuickly)
{
    // Whatever this process added to its end before is done with here, not in the child.
    ProcessEnd::finish();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefaults::setStandardFile(path());
        UserDefaults::standard().setString("mode", "text");
        UserDefaults::standard().setObjectDeferred("mode", QStringLiteral("info"));
        ProcessEnd::end(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(UserDefaults(path()).stringValue("mode"), QStringLiteral("info"));
}

// A write of the same key, or its removal, wins over a deferred value, also after a reload.
TEST_F(UserDefaultsTest, AWriteOfTheSameKeyReplacesTheDeferredValue)
{
    UserDefaults store(path());
    ASSERT_TRUE(store.setObjectDeferred("mode", QStringLiteral("table")));
    ASSERT_TRUE(store.remove("mode"));
    store.reload();
    EXPECT_FALSE(store.contains("mode"));
    ASSERT_TRUE(store.setObjectDeferred("mode", QStringLiteral("table")));
    ASSERT_TRUE(store.setString("mode", "text"));
    store.reload();
    EXPECT_EQ(store.stringValue("mode"), QStringLiteral("text"));
    EXPECT_TRUE(store.flush()) << "nothing left to write";
}

} // namespace

// A change that could not reach a full disk is gone at the next start: the first failure after a
// working write is reported (once, not for every later change), and a write that works again
// arms the report for the next failure.
TEST(UserDefaultsFullDiskTest, AWriteThatFailsIsReportedOncePerRunOfFailures)
{
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a real small file system (tmpfs, as root)";
    const QString file = disk.path() + QStringLiteral("/defaults.json");
    UserDefaults store(file);
    QStringList reported;
    UserDefaults::setWriteFailureHandler([&](const QString& path) { reported << path; });
    ASSERT_TRUE(store.setBool(QStringLiteral("sound"), true));

    disk.fill();
    EXPECT_FALSE(store.setBool(QStringLiteral("sound"), false));
    EXPECT_FALSE(store.setString(QStringLiteral("name"), QString(8000, QLatin1Char('x'))));
    EXPECT_FALSE(store.remove(QStringLiteral("sound")));
    EXPECT_EQ(reported, QStringList { file });
    EXPECT_EQ(UserDefaults(file).boolValue(QStringLiteral("sound")), true) << "the file kept the old value";

    disk.free();
    EXPECT_TRUE(store.setBool(QStringLiteral("sound"), false));
    disk.fill();
    EXPECT_FALSE(store.setString(QStringLiteral("name"), QString(8000, QLatin1Char('y'))));
    EXPECT_EQ(reported.size(), 2);
    UserDefaults::setWriteFailureHandler({});
}

TEST_F(UserDefaultsTest, ValuesReadTheSameAfterTheStoreWritesThemBack)
{
    // Members that do not read are dropped; what is left of a map must not turn into another kind
    // once written and read again.
    struct Row {
        const char* name;
        QByteArray text;
        QVariant value;
    };
    const Row rows[] = {
        { "data beside a bad date", R"({"v": {"$data": "AAEC", "when": {"$date": "never"}}})",
            QByteArray("\x00\x01\x02", 3) },
        { "date beside a null", R"({"v": {"$date": "2025-01-02T03:04:05.678Z", "n": null}})",
            QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC) },
        { "a bad date alone", R"({"v": {"$date": "never", "n": null}})", QVariant() },
        { "a map of two tags", R"({"v": {"$data": "AAEC", "$date": "2025-01-02T03:04:05Z"}})",
            QVariantMap { { "$data", "AAEC" }, { "$date", "2025-01-02T03:04:05Z" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::writeFile(path(), row.text);
        UserDefaults store(path());
        EXPECT_EQ(store.object("v"), row.value);
        ASSERT_TRUE(store.setBool("other", true));
        EXPECT_EQ(UserDefaults(path()).object("v"), row.value);
    }
}
