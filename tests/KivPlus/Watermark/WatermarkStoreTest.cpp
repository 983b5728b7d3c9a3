// The watermark presets as stored and chosen: each preset read whole or not at all, unreadable
// ones kept aside before a write drops them, the built-ins kept once the user changes anything, the active
// preset's resolution, adding and deleting, the export rule and the texts of the preset list.
#include "KivPlus/Watermark/WatermarkStore.h"
#include "KivKit/Language/Lang.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace WatermarkStoreTestLocal {

// Drives a store over one settings object per test. open() builds a fresh store on those settings,
// so calling it twice in a test plays a relaunch: the second store knows only what the first one
// wrote. storeRaw puts bytes under the store's key and has to run before open() for the store to
// load them. Names and summaries depend on the process-wide language, so a test that switches it
// sets English again at its end.
class WatermarkStoreTest : public ::testing::Test {
protected:
    PlusFixtures::PrivateSettings settings;

    // The callback gives a fixed user name, so the first built-in's text can be compared without
    // depending on who runs the tests.
    std::unique_ptr<WatermarkStore> open()
    {
        return std::make_unique<WatermarkStore>(
            *settings.defaults, *settings.settings, [] { return QStringLiteral("Nguyễn Văn An"); });
    }

    // Takes bytes rather than presets, so that damaged JSON and entries of the wrong type can be
    // stored too.
    void storeRaw(const QByteArray& data) { settings.defaults->setData(WatermarkStore::key, data); }

    QStringList names(const WatermarkStore& store) const
    {
        QStringList list;
        for (const WatermarkPreset& preset : store.presets())
            list << preset.name;
        return list;
    }
};

} // namespace WatermarkStoreTestLocal

using WatermarkStoreTestLocal::WatermarkStoreTest;

TEST_F(WatermarkStoreTest, PresetJsonRoundTripsEveryField)
{
    // The outer spaces and the tab would show any trimming on the way. 0.29 and 12.9 have no exact
    // binary form, so they would show a number written with too few digits.
    WatermarkPreset preset(QStringLiteral("Studio"), QStringLiteral("  @studio \t"));
    preset.logoPath = QStringLiteral("/data/Watermark/1A2B3C4D-logo.svg");
    preset.content = WatermarkPreset::Content::both;
    preset.anchor = 4;
    preset.sizePercent = 6.5;
    preset.opacity = 0.29;
    preset.marginPt = 12.9;
    preset.autoColor = false;
    preset.diagonal = true;
    for (const WatermarkPreset& p :
        { preset, WatermarkPreset(QStringLiteral("Plain"), QStringLiteral("x")) }) {
        SCOPED_TRACE(p.name.toStdString());
        const QByteArray data = WatermarkPreset::listToJson({ p });
        const auto read = WatermarkPreset::listFromJson(data);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->size(), 1);
        EXPECT_EQ(read->front(), p);
        // A preset without a logo must leave the key out altogether; writing it as null would fail
        // here.
        EXPECT_EQ(data.contains("\"logoPath\""), p.logoPath.has_value());
    }
    EXPECT_EQ(preset.id, preset.id.toUpper()) << "ids are upper-case UUID text";
}

TEST_F(WatermarkStoreTest, NothingStoredGivesTheBuiltInsWithoutWritingThem)
{
    // Both passes share the same settings. The second can give Vietnamese names only because the
    // first wrote nothing; had it stored its list, the English names would be read back.
    for (const AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        SCOPED_TRACE(rawValue(language).toStdString());
        Lang::shared().setCurrent(language);
        const auto store = open();
        const bool vi = language == AppLanguage::vi;
        EXPECT_EQ(names(*store),
            vi ? QStringList(
                { QStringLiteral("Cá nhân"), QStringLiteral("Công ty"), QStringLiteral("Tài liệu mật") })
               : QStringList({ QStringLiteral("Personal"), QStringLiteral("Company"),
                   QStringLiteral("Confidential") }));
        const QList<WatermarkPreset>& p = store->presets();
        EXPECT_EQ(p.at(0).text, QStringLiteral("Nguyễn Văn An"));
        EXPECT_EQ(p.at(1).text, vi ? QStringLiteral("NỘI BỘ") : QStringLiteral("INTERNAL"));
        EXPECT_EQ(p.at(1).anchor, 6);
        EXPECT_EQ(p.at(2).text, vi ? QStringLiteral("MẬT") : QStringLiteral("CONFIDENTIAL"));
        EXPECT_TRUE(p.at(2).diagonal);
        EXPECT_EQ(p.at(2).opacity, 0.18);
        // No choice has been made yet, so the first preset counts as the active one.
        EXPECT_EQ(store->activeID(), p.at(0).id);
        EXPECT_FALSE(store->isStored());
        EXPECT_FALSE(settings.defaults->contains(WatermarkStore::key));
    }
    // The language outlives this test, and other tests here compare English names such as
    // "Company".
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(WatermarkStoreTest, UnreadablePresetsAreLeftOutAndKeptAsideBeforeTheFirstWrite)
{
    // The one valid entry that the broken ones are made from. Each of those differs from it in a
    // single key, so a row can fail for one reason only.
    const QJsonObject good = WatermarkPreset(QStringLiteral("Mine"), QStringLiteral("me")).toJson();
    // Works on a copy, so the entries of later rows still start from the intact object.
    const auto without = [&good](const char* key) {
        QJsonObject copy = good;
        copy.remove(QString::fromLatin1(key));
        return copy;
    };
    const auto with = [&good](const char* key, const QJsonValue& value) {
        QJsonObject copy = good;
        copy.insert(QString::fromLatin1(key), value);
        return copy;
    };
    const auto list
        = [](const QJsonArray& entries) { return QJsonDocument(entries).toJson(QJsonDocument::Compact); };
    const QStringList builtIns
        = { QStringLiteral("Personal"), QStringLiteral("Company"), QStringLiteral("Confidential") };
    struct Row {
        const char* name;
        QByteArray data;
        QStringList expected;
        // How many entries the load dropped. Data that is no array at all counts as one, however
        // much it holds.
        qsizetype unreadable;
    };
    const Row rows[] = {
        // A bad preset is left out whole, never completed with defaults; the good one stays.
        { "a preset without marginPt", list({ good, without("marginPt") }), { QStringLiteral("Mine") }, 1 },
        { "a preset without id", list({ without("id"), good }), { QStringLiteral("Mine") }, 1 },
        { "an unknown content", list({ good, with("content", QStringLiteral("video")) }),
            { QStringLiteral("Mine") }, 1 },
        { "opacity as text", list({ good, with("opacity", QStringLiteral("0.5")) }),
            { QStringLiteral("Mine") }, 1 },
        { "a fractional anchor", list({ good, with("anchor", 2.5) }), { QStringLiteral("Mine") }, 1 },
        { "a switch as a number", list({ good, with("diagonal", 1) }), { QStringLiteral("Mine") }, 1 },
        { "an entry that is no object", list({ good, 7 }), { QStringLiteral("Mine") }, 1 },
        // Nothing readable: the built-ins stand in, and what was stored is still kept aside.
        { "every preset unreadable", list({ without("name"), without("text") }), builtIns, 2 },
        { "no array", "{\"id\":\"x\"}", builtIns, 1 },
        { "damaged bytes", "[{\"id\": ", builtIns, 1 },
        // An empty list is no damage: nothing to keep.
        { "an empty list", "[]", builtIns, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The settings carry over from row to row. A backup left by the row before would fail the
        // check that nothing is written yet, and would give the empty list a backup it must not
        // have.
        settings.defaults->remove(WatermarkStore::backupKey);
        storeRaw(row.data);
        const auto store = open();
        EXPECT_EQ(names(*store), row.expected);
        EXPECT_EQ(store->unreadableAtLoad(), row.unreadable);
        // A list that was read only in part does not count as stored, even though its good preset
        // is shown. The two intact entries at the end of this test do.
        EXPECT_FALSE(store->isStored());
        EXPECT_FALSE(settings.defaults->contains(WatermarkStore::backupKey))
            << "nothing is written before a change";
        // Two changes in a row on purpose. If each change took a backup, the second would replace
        // the original bytes with the list already cleaned by the first.
        store->setActiveID(store->presets().front().id);
        store->addPreset();
        // An absent key reads as nullopt, so the empty-list row also proves that no backup was
        // made, not even an empty one.
        EXPECT_EQ(settings.defaults->dataValue(WatermarkStore::backupKey),
            row.unreadable > 0 ? std::optional<QByteArray>(row.data) : std::nullopt)
            << "the backup holds the list as it was stored, not a later write";
        // A fresh store shows what reached the settings. The new name counts the readable presets
        // plus one: "Mine" alone gives "Preset 2", the three built-ins give "Preset 4".
        EXPECT_EQ(names(*open()),
            QStringList(row.expected) << QStringLiteral("Preset %1").arg(row.expected.size() + 1));
    }
    // Two entries with the same id are both kept: a repeated id is neither damage nor merged away.
    storeRaw(list({ good, good }));
    const auto clean = open();
    EXPECT_EQ(names(*clean), QStringList({ QStringLiteral("Mine"), QStringLiteral("Mine") }));
    EXPECT_EQ(clean->unreadableAtLoad(), 0);
    EXPECT_TRUE(clean->isStored());
}

TEST_F(WatermarkStoreTest, AChosenBuiltInStaysChosenAfterARelaunch)
{
    QString company;
    {
        // The block ends this store's life before the next one opens, so only the settings can
        // carry the choice over. Choosing has to write the preset list along with the id, which is
        // why the relaunched store reports itself as stored.
        const auto store = open();
        company = store->presets().at(1).id;
        store->setActiveID(company);
    }
    const auto relaunched = open();
    ASSERT_TRUE(relaunched->active());
    EXPECT_EQ(relaunched->active()->id, company);
    EXPECT_EQ(relaunched->active()->name, QStringLiteral("Company"));
    EXPECT_TRUE(relaunched->isStored());
}

TEST_F(WatermarkStoreTest, ActivePresetResolvesToTheFirstWithoutRewritingTheChoice)
{
    const auto store = open();
    // Set past the store, after it has loaded, as an id that no preset has. The fallback is worked
    // out when asked for, and the setting keeps the unknown id.
    settings.settings->setWatermarkActivePreset(QStringLiteral("GONE"));
    EXPECT_EQ(store->activeID(), store->presets().front().id);
    EXPECT_EQ(settings.settings->watermarkActivePreset(), QStringLiteral("GONE"));
}

TEST_F(WatermarkStoreTest, AddCopiesTheActivePresetAndDeleteNeverEmptiesTheList)
{
    const auto store = open();
    // A copy, so it can still be compared after addPreset and deletePreset have changed the list.
    WatermarkPreset company = store->presets().at(1);
    store->setActiveID(company.id);
    store->addPreset();
    ASSERT_EQ(store->presets().size(), 4);
    const WatermarkPreset added = store->presets().back();
    EXPECT_EQ(added.name, QStringLiteral("Preset 4"));
    EXPECT_NE(added.id, company.id);
    EXPECT_EQ(added.anchor, 6) << "a copy of the active preset's settings";
    EXPECT_EQ(added.text, company.text);
    EXPECT_EQ(store->activeID(), added.id);

    store->deletePreset(added.id);
    EXPECT_EQ(store->presets().size(), 3);
    EXPECT_EQ(store->activeID(), store->presets().front().id) << "the first remaining one";
    // An unknown id is ignored; the count stays at three.
    store->deletePreset(QStringLiteral("NO SUCH ID"));
    EXPECT_EQ(store->presets().size(), 3);
    // Ends only because each call removes one preset while more than one is left: three, two, one.
    // The call after the loop is the one that must be refused.
    while (store->presets().size() > 1)
        store->deletePreset(store->presets().back().id);
    store->deletePreset(store->presets().front().id);
    EXPECT_EQ(store->presets().size(), 1) << "the last preset stays";

    // The list on disk follows every change.
    const auto reread = open();
    EXPECT_EQ(reread->presets(), store->presets());
}

TEST_F(WatermarkStoreTest, UpdateReplacesOnlyThePresetOfTheSameId)
{
    const auto store = open();
    WatermarkPreset edited = store->presets().at(2);
    edited.text = QStringLiteral("DRAFT");
    store->update(edited);
    EXPECT_EQ(store->presets().at(2).text, QStringLiteral("DRAFT"));
    // Held by value, so the comparison below is against the list as it was and not against itself.
    // The stranger's id is not in the list, so it must be neither added nor put in place of
    // another.
    const QList<WatermarkPreset> before = store->presets();
    WatermarkPreset stranger(QStringLiteral("Stranger"), QStringLiteral("?"));
    store->update(stranger);
    EXPECT_EQ(store->presets(), before);
}

TEST_F(WatermarkStoreTest, ExportRuleByPurpose)
{
    const auto store = open();
    using P = ExportPurpose;
    struct Row {
        WatermarkApply rule;
        bool copy, save, upload, drag;
    };
    // Sharing covers copy, upload and drag but not save, and onSave is its exact opposite. With
    // the switch off, every purpose is expected to be false whatever the rule.
    const Row rows[] = {
        { WatermarkApply::onShare, true, false, true, true },
        { WatermarkApply::onSave, false, true, false, false },
        { WatermarkApply::always, true, true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.rule).toStdString());
        store->setApply(row.rule);
        for (const bool on : { true, false }) {
            store->setEnabled(on);
            EXPECT_EQ(store->applies(P::copy), on && row.copy);
            EXPECT_EQ(store->applies(P::save), on && row.save);
            EXPECT_EQ(store->applies(P::upload), on && row.upload);
            EXPECT_EQ(store->applies(P::drag), on && row.drag);
            EXPECT_EQ(store->snapshot()->applies(P::save), on && row.save) << "what exports read agrees";
        }
    }
    // The store refuses to delete its last preset, so the case without an active one is put to the
    // static rule directly: switched on and set to always, it still says no.
    EXPECT_FALSE(WatermarkStore::appliesRule(true, false, WatermarkApply::always, P::copy))
        << "no active preset";
}

TEST_F(WatermarkStoreTest, SnapshotFollowsEveryChange)
{
    const auto store = open();
    // Kept across the update to show that a change makes a new snapshot. An export that holds the
    // old one goes on with the old text.
    const auto before = store->snapshot();
    WatermarkPreset edited = *store->active();
    edited.text = QStringLiteral("new text");
    store->update(edited);
    EXPECT_EQ(store->snapshot()->active->text, QStringLiteral("new text"));
    EXPECT_NE(before->active->text, QStringLiteral("new text")) << "a taken snapshot never changes";
    store->setEnabled(true);
    EXPECT_TRUE(store->snapshot()->enabled);
}

TEST_F(WatermarkStoreTest, SummaryAndAnchorNames)
{
    WatermarkPreset preset(QStringLiteral("Company"), QStringLiteral("INTERNAL"));
    preset.anchor = 6;
    struct Row {
        const char* name;
        std::function<void(WatermarkPreset&)> change;
        const char* en;
        const char* vi;
    };
    const Row rows[] = {
        { "text and place", [](WatermarkPreset&) {}, "INTERNAL · bottom left", "INTERNAL · góc dưới trái" },
        { "empty text shows the place alone", [](WatermarkPreset& p) { p.text.clear(); }, "bottom left",
            "góc dưới trái" },
        { "text as stored, spaces and all", [](WatermarkPreset& p) { p.text = QStringLiteral(" A "); },
            " A  · bottom left", " A  · góc dưới trái" },
        { "diagonal rounds the opacity half away",
            [](WatermarkPreset& p) {
                p.diagonal = true;
                // In doubles 0.29 * 100 is 28.999999999999996, so cutting off the fraction would
                // show 28 %.
                p.opacity = 0.29;
            },
            "Diagonal repeat, 29 %", "Lặp chéo toàn ảnh, 29 %" },
        { "anchor clamped", [](WatermarkPreset& p) { p.anchor = 42; }, "INTERNAL · bottom right",
            "INTERNAL · góc dưới phải" },
        { "negative anchor clamped", [](WatermarkPreset& p) { p.anchor = -1; }, "INTERNAL · top left",
            "INTERNAL · góc trên trái" },
        // A stored file may hold any number: the row says what the renderer draws.
        { "opacity beyond any integer held to full",
            [](WatermarkPreset& p) {
                // Far beyond the range of a 64-bit integer, where the conversion is undefined in
                // C++. The value has to be held to 1 before it becomes a whole percentage.
                p.diagonal = true;
                p.opacity = 1e24;
            },
            "Diagonal repeat, 100 %", "Lặp chéo toàn ảnh, 100 %" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh copy for each row, so one row's change does not reach the next. The same copy is
        // then read in both languages, which shows that summary() follows the current language at
        // each call.
        WatermarkPreset p = preset;
        row.change(p);
        Lang::shared().setCurrent(AppLanguage::en);
        EXPECT_EQ(p.summary(), QString::fromUtf8(row.en));
        Lang::shared().setCurrent(AppLanguage::vi);
        EXPECT_EQ(p.summary(), QString::fromUtf8(row.vi));
    }
    Lang::shared().setCurrent(AppLanguage::en);
}
