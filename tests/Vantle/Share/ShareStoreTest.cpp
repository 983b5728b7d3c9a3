// The shared-links list on disk: what it writes, what it reads back, and that nothing it could
// not read is lost.
#include "Vantle/Share/ShareStore.h"
#include "KivKit/Language/Lang.h"
#include "TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace ShareStoreTestLocal {

// Every text is derived from the id and the creation time is fixed, so two calls with the same
// arguments compare equal and the written JSON can be predicted.
SharedLink link(const QString& id, std::optional<QDateTime> expires)
{
    return SharedLink { id, QStringLiteral("https://s/") + id, QStringLiteral("https://s/i/") + id,
        QStringLiteral("tok-") + id, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc()),
        std::move(expires) };
}

TEST(ShareStoreTest, RoundTripKeepsTheKeysAndTheAbsentExpiry)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shared-links.json"));
    {
        // Lives in its own block, so the file is examined after the store that wrote it is gone.
        ShareStore store(file);
        store.add(link(QStringLiteral("old"), QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc())));
        store.add(link(QStringLiteral("new"), std::nullopt));
    }
    const QByteArray written = TestSupport::readFile(file);
    // The file is compact JSON on a single line.
    EXPECT_FALSE(written.contains('\n'));
    const QJsonArray array = QJsonDocument::fromJson(written).array();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject first = array.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("new")) << "newest first";
    // A link without expiry has no key at all, rather than a null or an empty text.
    EXPECT_FALSE(first.contains(QStringLiteral("expiresAt")));
    EXPECT_EQ(first.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-01-02T03:04:05Z"));
    EXPECT_EQ(array.at(1).toObject().value(QStringLiteral("expiresAt")).toString(),
        QStringLiteral("2030-01-01T00:00:00Z"));
    // Only the read bits of group and others are kept by the mask; both must be off.
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "the delete tokens are the user's alone";

    ShareStore reread(file);
    ASSERT_EQ(reread.links().size(), 2);
    EXPECT_EQ(reread.links().at(0), link(QStringLiteral("new"), std::nullopt));
    EXPECT_FALSE(reread.links().at(0).isExpired());
    // The moment of expiry itself already counts as expired.
    EXPECT_TRUE(reread.links().at(1).isExpired(QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc())));
}

TEST(ShareStoreTest, AFarFutureExpiryFromTheServiceSurvivesASaveAndReload)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shared-links.json"));
    const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    // In UTC this expiry is 04:00 on 1 January of the year 10000. Five digits do not fit the
    // four-digit year of the usual ISO form, so an entry written that way could not be read back.
    const QJsonObject answer { { QStringLiteral("id"), QStringLiteral("far") },
        { QStringLiteral("url"), QStringLiteral("https://s/far") },
        { QStringLiteral("deleteToken"), QStringLiteral("tok-far") },
        { QStringLiteral("expiresAt"), QStringLiteral("9999-12-31T23:00:00-05:00") } };
    const std::optional<SharedLink> created = SharedLink::fromServiceAnswer(answer, now);
    ASSERT_TRUE(created);
    ASSERT_TRUE(created->expiresAt);
    {
        ShareStore store(file);
        store.add(*created);
    }
    ShareStore reread(file);
    ASSERT_EQ(reread.links().size(), 1) << "the link and its delete token dropped out of the list";
    // Compared with the link as it was first taken from the answer, so saving may not change the
    // expiry either.
    EXPECT_EQ(reread.links().first(), *created);
    EXPECT_FALSE(reread.links().first().isExpired(now));
}

TEST(ShareStoreTest, UnreadableEntriesAreSkippedAndKeptAsBackup)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("shared-links.json"));
    // Two kinds of damage: one entry lacks its delete token, the other has an expiry that is no
    // date.
    QJsonObject noToken = link(QStringLiteral("b"), std::nullopt).toJson();
    noToken.remove(QStringLiteral("deleteToken"));
    QJsonObject badExpiry = link(QStringLiteral("c"), std::nullopt).toJson();
    badExpiry.insert(QStringLiteral("expiresAt"), QStringLiteral("soon"));
    // toJson() indents by default while the store writes one line, so the comparison below can
    // tell an untouched copy from a list written anew.
    const QByteArray original
        = QJsonDocument(QJsonArray { link(QStringLiteral("a"), std::nullopt).toJson(), noToken, badExpiry })
              .toJson();
    TestSupport::writeFile(file, original);

    ShareStore store(file);
    ASSERT_EQ(store.links().size(), 1);
    EXPECT_EQ(store.links().first().id, QStringLiteral("a"));
    // The first change after loading: it rewrites the file, so the old content has to be in the
    // backup by then.
    store.remove(QStringLiteral("a"));
    EXPECT_EQ(TestSupport::readFile(file + QStringLiteral(".bak")), original);
    // The skipped entries are not carried into the new list; from here on they exist only in the
    // backup.
    EXPECT_EQ(QJsonDocument::fromJson(TestSupport::readFile(file)).array().size(), 0);
}

TEST(ShareStoreTest, AListReadOnlyInPartIsToldWithWhereTheOldOneIsKept)
{
    // A list cut short by a crash read as no links at all, and the window said only "no links yet".
    QTemporaryDir folder;
    const QByteArray whole
        = QJsonDocument(QJsonArray { link(QStringLiteral("a"), std::nullopt).toJson() }).toJson();
    // Whether the user should get a notice about this content.
    struct Row {
        const char* name;
        QByteArray content;
        bool told;
    };
    // Half of the text is no longer valid JSON, while the last row is valid JSON but an object and
    // not an array. Both must be reported, not taken for an empty list.
    const Row rows[] = {
        { "whole list", whole, false },
        { "cut short", whole.left(whole.size() / 2), true },
        { "not a list", QByteArrayLiteral("{\"links\": []}"), true },
    };
    // Another language than the usual English shows that the notice is translated.
    Lang::shared().setCurrent(AppLanguage::vi);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row has its own file, so no backup from an earlier row can be mistaken for this
        // one's.
        const QString file = folder.filePath(QString::fromLatin1(row.name) + QStringLiteral(".json"));
        TestSupport::writeFile(file, row.content);
        ShareStore store(file);
        const std::optional<QString> notice = store.unreadNotice();
        ASSERT_EQ(notice.has_value(), row.told);
        if (!row.told)
            continue;
        EXPECT_TRUE(notice->startsWith(QStringLiteral("Không đọc được một số liên kết")))
            << notice->toStdString();
        // Nothing has been saved yet, so the notice still names the list file itself.
        EXPECT_TRUE(notice->endsWith(file + QStringLiteral("."))) << notice->toStdString();
        // Once a new link is saved the old list is the backup, and the notice says so.
        store.add(link(QStringLiteral("new"), std::nullopt));
        EXPECT_EQ(TestSupport::readFile(file + QStringLiteral(".bak")), row.content);
        // If the notice were gone after saving, the empty text fails the check below instead of an
        // empty optional being read.
        const QString after = store.unreadNotice().value_or(QString());
        EXPECT_TRUE(after.endsWith(file + QStringLiteral(".bak."))) << after.toStdString();
    }
    // The language is shared by the whole process, so it is put back for the tests that follow.
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace ShareStoreTestLocal
