/*
 * Checks how the interface language is chosen at start, changed and stored, and how texts and
 * numbers follow it. Most fixture tests build a language object over a settings file of their own,
 * passing the system's preferred languages as a list, so the machine's real settings play no part.
 * The test of picking texts works on the shared object and the standard store instead, and has to
 * put the language back. A change is announced before and after it takes effect, all within the
 * call that sets it.
 */
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

// gtest builds a new fixture for each test, so each starts with an empty folder, which is removed
// with its contents when the test ends.
class LangTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Two stores opened on this path share one file, which lets a test read back what another
    // store wrote to disk.
    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }
};

TEST_F(LangTest, StartsFromTheStoredChoiceElseTheFirstPreferredLanguage)
{
    struct Row {
        const char* name;
        QStringList preferred;
        QVariant stored;
        AppLanguage expected;
    };
    // A stored value counts only when it is exactly "en" or "vi"; otherwise the first preferred
    // language decides, and later ones are not looked at. So { "en-VN", "vi-VN" } gives English,
    // and a stored "fr" with "vi-VN" gives Vietnamese.
    const Row rows[] = {
        { "vi-VN, nothing stored", { "vi-VN", "en-US" }, {}, AppLanguage::vi },
        { "en-VN", { "en-VN", "vi-VN" }, {}, AppLanguage::en },
        { "empty list", {}, {}, AppLanguage::en },
        { "plain vi", { "vi" }, {}, AppLanguage::vi },
        { "upper-case VI is not vi", { "VI-vn" }, {}, AppLanguage::en },
        { "stored en wins over a Vietnamese system", { "vi-VN" }, QStringLiteral("en"), AppLanguage::en },
        { "stored vi wins over an English system", { "en-US" }, QStringLiteral("vi"), AppLanguage::vi },
        { "stored fr: the system decides", { "vi-VN" }, QStringLiteral("fr"), AppLanguage::vi },
        { "stored VI: the system decides", { "en-US" }, QStringLiteral("VI"), AppLanguage::en },
        { "stored number: the system decides", { "vi-VN" }, 1, AppLanguage::vi },
        { "stored boolean: the system decides", { "en-GB" }, true, AppLanguage::en },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one path. The old file has to go before the store opens it, or a row with
        // nothing stored could start from an earlier row's choice.
        QFile::remove(path());
        UserDefaults store(path());
        // A default-made QVariant is invalid and marks a row whose key is never set.
        if (row.stored.isValid())
            store.setObject(Lang::storeKey, row.stored);
        Lang lang(store, row.preferred);
        EXPECT_EQ(lang.current(), row.expected);
        // Holds for values that were passed over too: "fr" stays "fr" though the system decided.
        // Where nothing was stored, both sides are invalid variants.
        EXPECT_EQ(store.object(Lang::storeKey), row.stored) << "nothing is written at start";
    }
}

TEST_F(LangTest, SettingTheOtherLanguageWritesPublishesAndPostsOnce)
{
    UserDefaults store(path());
    Lang lang(store, { QStringLiteral("en-US") });
    // Receiver for the signal connections below: Qt drops them when it is destroyed, at the end of
    // the test.
    QObject context;
    int posted = 0;
    NotificationCenter::defaultCenter().observe(
        KivLanguageDidChange, &context, [&](const QVariant&) { ++posted; });
    QList<AppLanguage> seenBefore;
    QList<AppLanguage> published;
    // Asks for the language from inside the signal, so the list records what a listener would read
    // at that moment: still English while the change to Vietnamese is under way.
    QObject::connect(&lang, &Lang::currentWillChange, &context, [&] { seenBefore << lang.current(); });
    QObject::connect(&lang, &Lang::currentChanged, &context, [&](AppLanguage l) { published << l; });

    // English came from the preferred list here, not from the store. Setting it again must not
    // turn the system's choice into a stored one.
    lang.setCurrent(AppLanguage::en);
    EXPECT_FALSE(store.contains(Lang::storeKey)) << "the language it already has writes nothing";
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(published.isEmpty());

    lang.setCurrent(AppLanguage::vi);
    // Read through a second store on the same file, so the value must be on disk by the time the
    // setter returns, not just in the first store's memory.
    EXPECT_EQ(UserDefaults(path()).stringValue(Lang::storeKey), QStringLiteral("vi"));
    EXPECT_EQ(lang.current(), AppLanguage::vi);
    EXPECT_EQ(posted, 1) << "posted synchronously";
    EXPECT_EQ(seenBefore, QList<AppLanguage> { AppLanguage::en }) << "observers are told before the change";
    EXPECT_EQ(published, QList<AppLanguage> { AppLanguage::vi });

    lang.setCurrent(AppLanguage::vi);
    EXPECT_EQ(posted, 1);
    // Unlike the first call with English, this one is a change from Vietnamese, so it is written
    // and posted.
    lang.setCurrent(AppLanguage::en);
    EXPECT_EQ(store.stringValue(Lang::storeKey), QStringLiteral("en"));
    EXPECT_EQ(posted, 2);

    // What is stored is what the next start reads.
    Lang next(store, { QStringLiteral("vi-VN") });
    // The preferred list says Vietnamese, so English can only have come from the store.
    EXPECT_EQ(next.current(), AppLanguage::en);
}

TEST_F(LangTest, PickFollowsTheSharedLanguageWithoutFallback)
{
    Lang& shared = Lang::shared();
    EXPECT_EQ(&shared, &Lang::shared());
    // The shared language outlives this test, so it is kept here and set again on the last line.
    // The checks between are EXPECT, not ASSERT, so a failure still lets the run get there.
    const AppLanguage before = shared.current();

    shared.setCurrent(AppLanguage::vi);
    EXPECT_EQ(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")), QStringLiteral("Đã chép"));
    // An empty translation comes back empty instead of being covered by the English text; the same
    // holds the other way round below.
    EXPECT_EQ(Lang::pick(QStringLiteral("Copied"), QString()), QString());
    EXPECT_EQ(UserDefaults::standard().stringValue(Lang::storeKey), QStringLiteral("vi"));

    shared.setCurrent(AppLanguage::en);
    EXPECT_EQ(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")), QStringLiteral("Copied"));
    EXPECT_EQ(Lang::pick(QString(), QStringLiteral("Đã chép")), QString());
    shared.setCurrent(before);
}

TEST(AppLanguageTest, StoredValues)
{
    EXPECT_EQ(rawValue(AppLanguage::en), QStringLiteral("en"));
    EXPECT_EQ(rawValue(AppLanguage::vi), QStringLiteral("vi"));
    EXPECT_EQ(fromRaw<AppLanguage>(QStringLiteral("vi")), AppLanguage::vi);
    // Raw values match whole and case-sensitively. "vi-VN" selects Vietnamese in a preferred list
    // but is no stored value.
    EXPECT_EQ(fromRaw<AppLanguage>(QStringLiteral("vi-VN")), std::nullopt);
    EXPECT_EQ(fromRaw<AppLanguage>(QStringLiteral("En")), std::nullopt);
    EXPECT_EQ(allCases<AppLanguage>(), (QList<AppLanguage> { AppLanguage::en, AppLanguage::vi }));
}

// Counts in texts: a Vietnamese group mark is a no-break space, so "6 000" never wraps between
// its groups; English groups with commas.
TEST(LangNumberTest, GroupsThousandsSoTheNumberNeverWraps)
{
    // Built from its code point because in the source it would look just like a plain space.
    const QString nbsp(QChar(0x00A0));
    struct Row {
        const char* name;
        qint64 value;
        QString english;
        QString vietnamese;
    };
    // The sign stays outside the grouping, as in -20,000. The smallest qint64 has no positive
    // counterpart in that type, so code that negates the value before grouping would overflow on
    // it.
    const Row rows[] = {
        { "below a thousand", 999, QStringLiteral("999"), QStringLiteral("999") },
        { "zero", 0, QStringLiteral("0"), QStringLiteral("0") },
        { "one group", 6000, QStringLiteral("6,000"), QStringLiteral("6") + nbsp + QStringLiteral("000") },
        { "two groups", 1234567, QStringLiteral("1,234,567"),
            QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567") },
        { "negative", -20000, QStringLiteral("-20,000"),
            QStringLiteral("-20") + nbsp + QStringLiteral("000") },
        { "smallest", std::numeric_limits<qint64>::min(), QStringLiteral("-9,223,372,036,854,775,808"),
            QStringLiteral("-9 223 372 036 854 775 808").replace(u' ', QChar(0x00A0)) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Lang::number(row.value, AppLanguage::en), row.english);
        const QString vi = Lang::number(row.value, AppLanguage::vi);
        EXPECT_EQ(vi, row.vietnamese);
        EXPECT_FALSE(vi.contains(u' '));
    }
}

} // namespace
