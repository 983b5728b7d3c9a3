// The device-frame vocabulary: which device a shot is detected as, the store sizes, and the stored
// settings, which read back whole or not at all.
#include "KivPlus/Frames/FrameSettings.h"

#include "KivKit/Language/Lang.h"
#include "Platform/UserDefaults.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Checks the rules that turn a shot into a device kind, the fixed tables behind them, and the
// record that keeps a user's choices. Detection looks up known screen sizes first, then the
// address, then height divided by width, so the rows sit on both sides of each step. Record tests
// write through a private settings store and read back with load, which answers with the defaults
// when a record is missing or damaged. The language is shared by the whole process, so the label
// test sets it before each group of expectations.
TEST(FrameSettingsTest, DeviceDetection)
{
    ShotContext withUrl;
    withUrl.url = QStringLiteral("https://example.com/a");
    // An address that is present but empty must count as no address; otherwise the 1000 × 650 row
    // would come out as a browser instead of a laptop.
    ShotContext emptyUrl;
    emptyUrl.url = QString();
    struct Row {
        const char* name;
        std::optional<ShotContext> context;
        double width, height;
        DeviceKind kind;
    };
    // Ratios are height over width: 650 / 1000 = 0.65 is a laptop, 2730 / 1260 = 2.17 a phone, and
    // exactly 2.2 is Android again. The band limits 0.6 and 0.84 themselves belong to the browser.
    // A width of 0 must not divide: the height then serves as the ratio, so 2 gives Android and
    // 0.65 a laptop.
    const Row rows[] = {
        { "a known phone screen", std::nullopt, 1179, 2556, DeviceKind::phone61 },
        { "a known screen on its side", std::nullopt, 2556, 1179, DeviceKind::phone61 },
        { "a known Pro Max screen", std::nullopt, 1320, 2868, DeviceKind::phone67 },
        { "a known laptop screen, portrait", std::nullopt, 956, 1470, DeviceKind::laptop },
        { "a known Android size before its aspect", std::nullopt, 1080, 1920, DeviceKind::android },
        { "the known table wins over an address", withUrl, 1179, 2556, DeviceKind::phone61 },
        { "an address makes a browser", withUrl, 1179, 2000, DeviceKind::browser },
        { "an empty address is none", emptyUrl, 1000, 650, DeviceKind::laptop },
        { "0.7 is in no band", emptyUrl, 1000, 700, DeviceKind::browser },
        { "a tall phone at 1260 wide is a Pro Max", std::nullopt, 1260, 2730, DeviceKind::phone67 },
        { "one pixel narrower is a 6.1", std::nullopt, 1259, 2730, DeviceKind::phone61 },
        { "2.2 exactly is Android", std::nullopt, 1000, 2200, DeviceKind::android },
        { "1.7 is Android", std::nullopt, 1000, 1700, DeviceKind::android },
        { "1.2 is a tablet", std::nullopt, 1000, 1200, DeviceKind::tablet },
        { "a landscape tablet", std::nullopt, 1000, 750, DeviceKind::tablet },
        { "0.84 exactly is a browser", std::nullopt, 1000, 840, DeviceKind::browser },
        { "0.6 exactly is a browser", std::nullopt, 1000, 600, DeviceKind::browser },
        { "a wide strip is a browser", std::nullopt, 1920, 400, DeviceKind::browser },
        { "no width takes the height as the ratio", std::nullopt, 0, 2, DeviceKind::android },
        { "no width, tiny height", std::nullopt, 0, 0.65, DeviceKind::laptop },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rawValue(DeviceKinds::detect(row.context, row.width, row.height)), rawValue(row.kind));
    }
}

// Detection accepts a known screen in either orientation, so a size listed twice, even turned on
// its side, would make the answer depend on which kind is searched first.
TEST(FrameSettingsTest, NoKnownSizeUnderTwoKinds)
{
    QList<QSize> seen;
    for (const DeviceKind kind : DeviceKinds::all()) {
        for (const QSize& size : DeviceKinds::knownSizes(kind)) {
            SCOPED_TRACE(rawValue(kind).toStdString());
            // Checked before the size is added, so an entry never clashes with itself. Repeats
            // within one kind fail too.
            EXPECT_FALSE(seen.contains(size) || seen.contains(size.transposed()));
            seen << size;
        }
    }
    // The total guards against entries lost or added by accident; a deliberate change to the
    // tables has to change it as well.
    EXPECT_EQ(seen.size(), 23);
}

TEST(FrameSettingsTest, NamesAndSizesInBothLanguages)
{
    // Labels follow the current language at the moment of the call, down to the decimal mark: 6,7″
    // in Vietnamese and 6.1″ in English.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(DeviceKinds::displayName(DeviceKind::tablet), QStringLiteral("Máy tính bảng 11–13 inch"));
    EXPECT_EQ(StoreSizes::label(StoreSize::fit), QStringLiteral("Vừa khung máy"));
    EXPECT_EQ(StoreSizes::label(StoreSize::appStorePhone), QStringLiteral("App Store 6,7″ · 1290 × 2796"));
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(DeviceKinds::displayName(DeviceKind::phone61), QStringLiteral("Phone 6.1″ (15 / 16 Pro size)"));
    EXPECT_EQ(StoreSizes::label(StoreSize::fit), QStringLiteral("Fit to the device"));
    // Every label names its exact pixels.
    for (const StoreSize size : StoreSizes::all()) {
        if (const std::optional<QSize> px = StoreSizes::pixels(size)) {
            SCOPED_TRACE(rawValue(size).toStdString());
            EXPECT_TRUE(StoreSizes::label(size).endsWith(
                QStringLiteral("%1 × %2").arg(px->width()).arg(px->height())));
        }
    }
    EXPECT_FALSE(StoreSizes::pixels(StoreSize::fit));
}

TEST(FrameSettingsTest, StoredRecordRoundTripsExactly)
{
    PlusFixtures::PrivateSettings own;
    EXPECT_EQ(FrameSettings::load(*own.defaults), FrameSettings {}) << "nothing stored gives the defaults";
    // Values are given in the order the fields are declared. Three of them are booleans, so
    // swapping two such fields would still compile. The quotes, line break and tab in the title
    // must survive JSON escaping.
    const FrameSettings chosen { DeviceKind::laptop, false, FrameLayout::trio, true, 5,
        QStringLiteral("Say \"hi\"\nand\tthen"), false, StoreSize::playFeature };
    chosen.save(*own.defaults);
    // The record is kept as raw bytes, not as a string or separate entries.
    EXPECT_EQ(own.defaults->kind(FrameSettings::storeKey), UserDefaults::Kind::Data);
    EXPECT_EQ(FrameSettings::load(*own.defaults), chosen);
    // Looks past load at the JSON itself: choices are stored under their names and the gradient as
    // a number. Renaming one would make records already stored unreadable.
    const QJsonObject stored
        = QJsonDocument::fromJson(*own.defaults->dataValue(FrameSettings::storeKey)).object();
    EXPECT_EQ(stored.value(QStringLiteral("device")).toString(), QStringLiteral("laptop"));
    EXPECT_EQ(stored.value(QStringLiteral("output")).toString(), QStringLiteral("playFeature"));
    EXPECT_TRUE(stored.value(QStringLiteral("gradient")).isDouble());
}

TEST(FrameSettingsTest, DamagedRecordsReadAsTheDefaults)
{
    // The starting record holds a tablet, while the default is the 6.1″ phone. A reader that kept
    // the sound fields of a damaged record would therefore show the tablet and fail the
    // comparison.
    const QJsonObject good = QJsonDocument::fromJson(FrameSettings { DeviceKind::tablet }.toJson()).object();
    // Works on a copy, so each row carries one fault and the good record stays whole for the next.
    const auto without = [&good](const char* key) {
        QJsonObject object = good;
        object.remove(QLatin1String(key));
        return QJsonDocument(object).toJson();
    };
    const auto with = [&good](const char* key, QJsonValue value) {
        QJsonObject object = good;
        object.insert(QLatin1String(key), value);
        return QJsonDocument(object).toJson();
    };
    struct Row {
        const char* name;
        QByteArray data;
    };
    // Types and spelling are strict: 1 is not accepted for true, 1.5 is not rounded to a gradient,
    // and "Trio" does not match trio. One bad field discards the whole record.
    const Row rows[] = {
        { "no output", without("output") },
        { "no title", without("title") },
        { "a device that is no case", with("device", QStringLiteral("watch")) },
        { "a layout in the wrong case", with("layout", QStringLiteral("Trio")) },
        { "a boolean as a number", with("bleed", 1) },
        { "a fractional gradient", with("gradient", 1.5) },
        { "a title as a number", with("title", 3) },
        { "not JSON", QByteArrayLiteral("{device") },
        { "an array", QByteArrayLiteral("[]") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new store for each row keeps one row's bytes from reaching the next.
        PlusFixtures::PrivateSettings own;
        own.defaults->setData(FrameSettings::storeKey, row.data);
        EXPECT_EQ(FrameSettings::load(*own.defaults), FrameSettings {});
    }
    PlusFixtures::PrivateSettings own;
    own.defaults->setString(FrameSettings::storeKey, QString::fromUtf8(FrameSettings {}.toJson()));
    EXPECT_EQ(FrameSettings::load(*own.defaults).device, DeviceKind::phone61) << "a string is not data";
}

TEST(FrameSettingsTest, HeadlineIgnoresSpacesAndTabsOnly)
{
    struct Row {
        const char* title;
        bool headline;
    };
    // The text is not trimmed for show; the question is just whether something other than spaces
    // and tabs is in it. A lone line break therefore counts, and the renderer makes room for it.
    const Row rows[] = { { "", false }, { "  \t ", false }, { "\n", true }, { " x ", true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        FrameSettings settings;
        settings.title = QString::fromUtf8(row.title);
        EXPECT_EQ(settings.hasHeadline(), row.headline);
    }
}
