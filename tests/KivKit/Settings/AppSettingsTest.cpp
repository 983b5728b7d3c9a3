/*
 * Checks AppSettings against a UserDefaults store kept as a JSON file in a temporary folder. Tests
 * either put exact JSON in that file and read it through the typed getters, or call setters and
 * look at the result in the live store or in a second store opened on the same path. The fixture's
 * observer collects KivSettingsDidChange posts, which arrive when the main queue turns, so a test
 * that counts posts has to drain or wait for that queue first, and clear what earlier steps left.
 * Constructing AppSettings already writes to its store, because the format migration runs there
 * and leaves its flag.
 */
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"
#include "Platform/StandardFolders.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

// One observed "KivSettingsDidChange".
struct Post {
    QString key;
    bool onMainThread = false;
    // Copies the fixture's setterReturned flag at delivery, so a post made from inside the setter
    // call shows up as false.
    bool afterSetterReturned = false;
    // The probe's result at delivery, or an invalid QVariant when the test set no probe.
    QVariant valueThen;
};

// googletest builds a new fixture object for each test, so the folder, the store file and the list
// of posts start empty every time.
class AppSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Receiver for both the notification observer and the signal connection. Being a member, it
    // goes away with the fixture whose posts list the observer fills.
    QObject context;
    QList<Post> posts;
    // Stays true except while the ordering test is inside a setter call, which is the one place
    // where a synchronous delivery has to be told apart.
    bool setterReturned = true;
    // Read at delivery time, to see what an observer sees.
    std::function<QVariant()> probe;

    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }

    void SetUp() override
    {
        // Settle anything an earlier test left queued before counting.
        TestSupport::drainMainQueue();
        // Registered after the drain above, so posts queued by an earlier test are delivered
        // before this observer exists and do not reach the list.
        NotificationCenter::defaultCenter().observe(
            KivSettingsDidChange, &context, [this](const QVariant& object) {
                // Everything is sampled here, during delivery. The notification's object is the
                // key alone, so a value has to be read back through the probe.
                posts.append(
                    { object.toString(), QThread::currentThread() == QCoreApplication::instance()->thread(),
                        setterReturned, probe ? probe() : QVariant() });
            });
    }

    // A store file with exactly this JSON content, as another program (or an old version) left it.
    std::unique_ptr<UserDefaults> storeWith(const QByteArray& json)
    {
        // Replaces the whole file, then opens a store on it. A table-driven test can therefore
        // call this once per row without keys of the previous row showing through.
        TestSupport::writeFile(path(), json);
        return std::make_unique<UserDefaults>(path());
    }
};

// Turns a getter's result into the QVariant form in which the store holds it, so that one
// comparison serves settings of every type. Enums become their raw text, for example
// AfterCapture::editor becomes "editor".
template <typename T> QVariant storedFormOf(const T& value)
{
    // The branches are chosen at compile time because rawValue() has to be instantiated for enums
    // alone; an ordinary if would compile it for bool and QString too.
    if constexpr (RawEnum<T>)
        return rawValue(value);
    else if constexpr (std::is_same_v<T, QStringList>) {
        // The store holds a list of variants, not a QStringList, and the two are different
        // QVariant types. Rebuilding it element by element gives the same type as the default in
        // the table.
        QVariantList list;
        for (const QString& s : value)
            list.append(s);
        return list;
    } else if constexpr (std::is_same_v<T, qint64>)
        return QVariant::fromValue<qint64>(value);
    else
        return QVariant::fromValue(value);
}

// One setting as the table of the settings documents it: key and default (in stored form).
struct SettingRow {
    QString key;
    QVariant defaultStored;
    // Type-erased getter: the setting's own type is hidden behind QVariant so that all rows fit in
    // one vector.
    std::function<QVariant(const AppSettings&)> readStoredForm;
    // Passes the getter's result straight to the setter. On a store without the key this writes
    // the default explicitly.
    std::function<void(AppSettings&)> writeCurrentValue;
};

// T is deduced from the getter and from the setter, so a pair whose types disagree does not
// compile. The key goes through QLatin1String and must stay within Latin-1.
template <typename T>
SettingRow row(
    const char* key, T (AppSettings::*get)() const, void (AppSettings::*set)(const T&), QVariant def)
{
    // The lambdas copy the member pointers and take the settings object as an argument, so a row
    // stays valid after this function returns and can be used with any AppSettings.
    return { QLatin1String(key), std::move(def),
        [get](const AppSettings& s) { return storedFormOf((s.*get)()); },
        [get, set](AppSettings& s) { (s.*set)((s.*get)()); } };
}

QVariant str(const char* text)
{
    return QString::fromUtf8(text);
}
// Makes the qint64 explicit, matching what storedFormOf() produces for integer settings; a plain
// literal would put an int in the variant.
QVariant integer(qint64 value)
{
    return QVariant::fromValue<qint64>(value);
}

// The key texts here are what existing files contain, and some differ from the accessor's name:
// general.windowShadow belongs to captureWindowShadow(). A new setting needs a row here and a
// change to both counts in the first test.
std::vector<SettingRow> documentedSettings()
{
    using S = AppSettings;
    return {
        row("general.editorAppearance", &S::editorAppearance, &S::setEditorAppearance, str("light")),
        row("general.launchAtLogin", &S::launchAtLogin, &S::setLaunchAtLogin, false),
        row("general.afterCapture", &S::afterCapture, &S::setAfterCapture, str("editor")),
        row("general.escBehavior", &S::escBehavior, &S::setEscBehavior, str("copyAndClose")),
        row("general.closeAfterExport", &S::closeAfterExport, &S::setCloseAfterExport, true),
        row("general.editorAlwaysOnTop", &S::editorAlwaysOnTop, &S::setEditorAlwaysOnTop, false),
        row("general.selectionStyle", &S::selectionStyle, &S::setSelectionStyle, str("advanced")),
        row("general.captureOnRelease", &S::captureOnRelease, &S::setCaptureOnRelease, true),
        row("general.scrollLimitPx", &S::scrollLimitPx, &S::setScrollLimitPx, integer(20000)),
        row("general.shutterSound", &S::shutterSound, &S::setShutterSound, false),
        row("general.showKeyHints", &S::showKeyHints, &S::setShowKeyHints, true),
        row("general.timerSeconds", &S::timerSeconds, &S::setTimerSeconds, integer(3)),
        row("general.windowShadow", &S::captureWindowShadow, &S::setCaptureWindowShadow, true),
        row("general.snapEdges", &S::snapEdges, &S::setSnapEdges, true),
        row("general.showWelcome", &S::showWelcome, &S::setShowWelcome, true),
        row("general.showHome", &S::showHome, &S::setShowHome, true),
        row("hint.captureOverlaySeen", &S::seenCaptureHint, &S::setSeenCaptureHint, false),
        row("hint.editorEscSeen", &S::seenEditorEscHint, &S::setSeenEditorEscHint, false),
        row("save.folder", &S::saveFolderPath, &S::setSaveFolderPath, str("")),
        row("save.askName", &S::askNameOnSave, &S::setAskNameOnSave, false),
        row("save.nameTemplate", &S::nameTemplate, &S::setNameTemplate,
            str("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}")),
        row("save.format", &S::imageFormat, &S::setImageFormat, str("png")),
        row("save.jpegQuality", &S::jpegQuality, &S::setJpegQuality, integer(90)),
        row("save.downscaleRetina", &S::downscaleRetina, &S::setDownscaleRetina, false),
        row("save.counter", &S::fileCounter, &S::setFileCounter, integer(1)),
        row("color.copyFormat", &S::colorCopyFormat, &S::setColorCopyFormat, str("hex")),
        row("measure.usePixels", &S::measureInPixels, &S::setMeasureInPixels, false),
        row("ocr.languages", &S::ocrLanguages, &S::setOcrLanguages,
            QVariantList { str("vi-VT"), str("en-US") }),
        row("ocr.joinLines", &S::ocrJoinLines, &S::setOcrJoinLines, true),
        row("ocr.keepLayout", &S::ocrKeepLayout, &S::setOcrKeepLayout, false),
        row("ocr.fixVietnamese", &S::ocrFixVietnamese, &S::setOcrFixVietnamese, true),
        row("ocr.lastMode", &S::ocrLastMode, &S::setOcrLastMode, str("text")),
        row("ocr.translateTarget", &S::translateTarget, &S::setTranslateTarget, str("vi")),
        row("ocr.tableFormat", &S::tableFormat, &S::setTableFormat, str("tsv")),
        row("s3.endpoint", &S::s3Endpoint, &S::setS3Endpoint, str("")),
        row("s3.bucket", &S::s3Bucket, &S::setS3Bucket, str("")),
        row("s3.region", &S::s3Region, &S::setS3Region, str("us-east-1")),
        row("s3.accessKey", &S::s3AccessKey, &S::setS3AccessKey, str("")),
        row("s3.prefix", &S::s3Prefix, &S::setS3Prefix, str("")),
        row("s3.publicBase", &S::s3PublicBase, &S::setS3PublicBase, str("")),
        row("s3.pathStyle", &S::s3PathStyle, &S::setS3PathStyle, true),
        row("privacy.analytics", &S::analyticsEnabled, &S::setAnalyticsEnabled, false),
        row("privacy.checkUpdates", &S::checkUpdates, &S::setCheckUpdates, true),
        row("privacy.backgroundOCR", &S::backgroundOCR, &S::setBackgroundOCR, true),
        row("privacy.historyDays", &S::historyRetentionDays, &S::setHistoryRetentionDays, integer(0)),
        row("privacy.scanBeforeUpload", &S::scanSensitiveBeforeUpload, &S::setScanSensitiveBeforeUpload,
            true),
        row("privacy.redactStyle", &S::redactStyle, &S::setRedactStyle, str("pixelate")),
        row("watermark.enabled", &S::watermarkEnabled, &S::setWatermarkEnabled, false),
        row("watermark.apply", &S::watermarkApply, &S::setWatermarkApply, str("onShare")),
        row("watermark.activePreset", &S::watermarkActivePreset, &S::setWatermarkActivePreset, str("")),
        row("bug.attachContext", &S::attachContext, &S::setAttachContext, true),
        row("save.folderBookmark", &S::saveFolderBookmark, &S::setSaveFolderBookmark, QByteArray()),
    };
}

// Reads all rows before writing any, because the check that reading stores nothing is meaningful
// only while no setter has run.
TEST_F(AppSettingsTest, FreshStoreReadsEveryDefaultAndWritingOneStoresItUnderItsKey)
{
    UserDefaults store(path());
    AppSettings settings(store);
    const auto rows = documentedSettings();
    // Guards against a setting being dropped from the table unnoticed; the later key count of 53
    // builds on this number.
    ASSERT_EQ(rows.size(), 52u);
    for (const SettingRow& setting : rows) {
        SCOPED_TRACE(setting.key.toStdString());
        EXPECT_EQ(setting.readStoredForm(settings), setting.defaultStored);
    }
    // The one key present comes from constructing AppSettings, which sets the migration flag even
    // when there was no format to migrate.
    EXPECT_EQ(store.keys(), QStringList { QStringLiteral("migrated.formatPNG") })
        << "no settings key until written";

    // Writing the default stores it explicitly, under the documented key, and posts once.
    for (const SettingRow& setting : rows) {
        SCOPED_TRACE(setting.key.toStdString());
        posts.clear();
        setting.writeCurrentValue(settings);
        // A second store on the same path sees what is in the file, not the first store's memory.
        // It is opened before the queue is drained, so the write must have reached the file by the
        // time the setter returned.
        UserDefaults reread(path());
        EXPECT_EQ(reread.object(setting.key), setting.defaultStored) << "persisted to the file";
        EXPECT_TRUE(posts.isEmpty()) << "posted before the main queue turned";
        TestSupport::drainMainQueue();
        // An assertion that ends the test, because the next line indexes the list and must not run
        // on an empty one.
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].key, setting.key);
    }
    // 52 settings plus the migration flag make 53, so no setter wrote an extra key or a misspelt
    // one.
    EXPECT_EQ(store.keys().size(), 53);
}

// Each row is a complete store file with one setting in a particular JSON type. The getter must
// accept the value or fall back to that setting's default, without a conversion in between.
TEST_F(AppSettingsTest, StoredValuesOfAnotherTypeReadAsTheDefault)
{
    struct Row {
        // Also used as the trace text, so a failure names the JSON that caused it.
        const char* json;
        std::function<QVariant(const AppSettings&)> read;
        QVariant expected;
    };
    const auto shutter = [](const AppSettings& s) { return QVariant(s.shutterSound()); };
    const auto closeAfter = [](const AppSettings& s) { return QVariant(s.closeAfterExport()); };
    const auto scroll = [](const AppSettings& s) { return QVariant::fromValue(s.scrollLimitPx()); };
    const auto languages = [](const AppSettings& s) { return QVariant(s.ocrLanguages()); };
    const auto format = [](const AppSettings& s) { return QVariant(rawValue(s.imageFormat())); };
    const auto after = [](const AppSettings& s) { return QVariant(rawValue(s.afterCapture())); };
    const auto region = [](const AppSettings& s) { return QVariant(s.s3Region()); };
    const auto bookmark = [](const AppSettings& s) { return QVariant(s.saveFolderBookmark()); };
    // Compared as a QStringList, the type the lambda above wraps, and not as the variant list that
    // storedFormOf() builds.
    const QStringList defaultLanguages { "vi-VT", "en-US" };
    // For a bool, just the numbers 0 and 1 count: shutterSound defaults to false and reads 2 as
    // false, closeAfterExport defaults to true and reads -1 as true, so both fell back. An integer
    // accepts 3.0 but not 2.5, "3", true or 1e300. One non-string element rejects a whole list,
    // while an empty list counts. Enum text must match exactly. Bytes are read from the $data
    // object, not from a bare string. The format rows set the migration flag, otherwise "auto"
    // would become "png" before it is read.
    const Row rows[] = {
        { R"({"general.shutterSound": "true"})", shutter, false },
        { R"({"general.shutterSound": 2})", shutter, false },
        { R"({"general.shutterSound": 1})", shutter, true },
        { R"({"general.shutterSound": 1.0})", shutter, true },
        { R"({"general.shutterSound": 0.5})", shutter, false },
        { R"({"general.shutterSound": true})", shutter, true },
        { R"({"general.shutterSound": [true]})", shutter, false },
        { R"({"general.closeAfterExport": 0})", closeAfter, false },
        { R"({"general.closeAfterExport": -1})", closeAfter, true },
        { R"({"general.closeAfterExport": "false"})", closeAfter, true },
        { R"({"general.scrollLimitPx": 3.0})", scroll, qint64(3) },
        { R"({"general.scrollLimitPx": 2.5})", scroll, qint64(20000) },
        { R"({"general.scrollLimitPx": "3"})", scroll, qint64(20000) },
        { R"({"general.scrollLimitPx": true})", scroll, qint64(20000) },
        { R"({"general.scrollLimitPx": -40})", scroll, qint64(-40) },
        { R"({"general.scrollLimitPx": 1e300})", scroll, qint64(20000) },
        { R"({"ocr.languages": ["en-US", 5]})", languages, defaultLanguages },
        { R"({"ocr.languages": "en-US"})", languages, defaultLanguages },
        { R"({"ocr.languages": []})", languages, QStringList {} },
        { R"({"ocr.languages": ["ja", "en-US"]})", languages, QStringList { "ja", "en-US" } },
        { R"({"save.format": "PNG", "migrated.formatPNG": true})", format, str("png") },
        { R"({"save.format": "jpeg", "migrated.formatPNG": true})", format, str("jpeg") },
        { R"({"save.format": 1, "migrated.formatPNG": true})", format, str("png") },
        { R"({"save.format": "auto", "migrated.formatPNG": true})", format, str("auto") },
        { R"({"general.afterCapture": "Thumbnail"})", after, str("editor") },
        { R"({"general.afterCapture": "thumbnail"})", after, str("thumbnail") },
        { R"({"general.afterCapture": " thumbnail"})", after, str("editor") },
        { R"({"s3.region": 5})", region, str("us-east-1") },
        { R"({"s3.region": ""})", region, str("") },
        { R"({"save.folderBookmark": "Ym9va21hcms="})", bookmark, QByteArray() },
        { R"({"save.folderBookmark": {"$data": "Ym9va21hcms="}})", bookmark, QByteArray("bookmark") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        // Declared before the settings object, which refers to the store, so the store is
        // destroyed after it.
        const auto store = storeWith(row.json);
        AppSettings settings(*store);
        EXPECT_EQ(row.read(settings), row.expected);
    }
}

// Changes the store behind the settings object's back and reads again, so a cached or corrected
// value would show.
TEST_F(AppSettingsTest, ReadsAskTheStoreEveryTimeAndRepairNothing)
{
    UserDefaults store(path());
    AppSettings settings(store);
    // Real numbers written by other code (held in memory as reals, not integers).
    store.setReal(QStringLiteral("general.timerSeconds"), 3.0);
    EXPECT_EQ(settings.timerSeconds(), 3);
    store.setReal(QStringLiteral("general.timerSeconds"), 7.0);
    EXPECT_EQ(settings.timerSeconds(), 7) << "no cached value";
    store.setReal(QStringLiteral("general.timerSeconds"), 2.5);
    // This 3 is the default, not 2.5 rounded up: a real that is not a whole number is rejected, as
    // the scroll limit's 2.5 in the test above reads as 20000.
    EXPECT_EQ(settings.timerSeconds(), 3);
    EXPECT_EQ(store.realValue(QStringLiteral("general.timerSeconds")), 2.5)
        << "a foreign value stays untouched";
    store.setObject(QStringLiteral("save.counter"), QVariantList { 1 });
    // Likewise the default of 1, not the list's single element.
    EXPECT_EQ(settings.fileCounter(), 1);
    store.setInteger(QStringLiteral("privacy.historyDays"), -5);
    EXPECT_EQ(settings.historyRetentionDays(), -5) << "not clamped";
    store.setObject(QStringLiteral("ocr.languages"), QVariantList { "en-US", QVariantList { "x" } });
    // The nested list is no string, so the whole stored list is rejected and "en-US" is not kept
    // on its own.
    EXPECT_EQ(settings.ocrLanguages(), (QStringList { "vi-VT", "en-US" }));
}

// Looks at the store directly for the kind and the value each setter leaves, since other readers
// of the file depend on that form and the getter alone would not reveal a change in it.
TEST_F(AppSettingsTest, WritesStoreTheDocumentedForms)
{
    UserDefaults store(path());
    AppSettings settings(store);
    settings.setAfterCapture(AfterCapture::thumbnail);
    EXPECT_EQ(store.kind(QStringLiteral("general.afterCapture")), UserDefaults::Kind::String);
    EXPECT_EQ(store.stringValue(QStringLiteral("general.afterCapture")), QStringLiteral("thumbnail"));
    EXPECT_EQ(settings.afterCapture(), AfterCapture::thumbnail);

    settings.setImageFormat(ImageFormatChoice::automatic);
    // The stored text is not the case name here: automatic is written as "auto". Renaming the case
    // must leave the stored text as it is.
    EXPECT_EQ(store.stringValue(QStringLiteral("save.format")), QStringLiteral("auto"));

    settings.setOcrLanguages({});
    EXPECT_EQ(store.listValue(QStringLiteral("ocr.languages")), QVariantList {});
    EXPECT_EQ(settings.ocrLanguages(), QStringList {}) << "an empty list is a value, not the default";

    settings.setScrollLimitPx(40000);
    EXPECT_EQ(store.kind(QStringLiteral("general.scrollLimitPx")), UserDefaults::Kind::Integer);
    settings.setShutterSound(true);
    EXPECT_EQ(store.kind(QStringLiteral("general.shutterSound")), UserDefaults::Kind::Bool);
    // The length is passed explicitly because the first byte is zero and would otherwise end the
    // data. The second byte is not valid UTF-8, so a detour through text would change it.
    settings.setSaveFolderBookmark(QByteArray("\x00\xff", 2));
    EXPECT_EQ(store.dataValue(QStringLiteral("save.folderBookmark")), QByteArray("\x00\xff", 2));

    // In-place changes are a read and a write; each posts.
    TestSupport::drainMainQueue();
    // The six setters above have queued posts of their own. They are delivered first and then
    // dropped, so that the count below covers the next two calls alone.
    posts.clear();
    settings.setLaunchAtLogin(!settings.launchAtLogin());
    // The counter has not been stored yet, so the read gives its default 1 and the write stores 2.
    settings.setFileCounter(settings.fileCounter() + 1);
    EXPECT_EQ(store.boolValue(QStringLiteral("general.launchAtLogin")), true);
    EXPECT_EQ(store.integerValue(QStringLiteral("save.counter")), 2);
    TestSupport::drainMainQueue();
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts[0].key, QStringLiteral("general.launchAtLogin"));
    EXPECT_EQ(posts[1].key, QStringLiteral("save.counter"));
}

// Records what a slot reads while objectWillChange is being emitted, which shows on which side of
// the write the signal lies.
TEST_F(AppSettingsTest, ChangeSignalComesBeforeTheStoreChanges)
{
    UserDefaults store(path());
    AppSettings settings(store);
    QList<AfterCapture> seenAtSignal;
    // Both objects live in the test's thread, so the connection is direct and the lambda runs
    // inside the setter, with no event loop turn.
    QObject::connect(&settings, &AppSettings::objectWillChange, &context,
        [&] { seenAtSignal.append(settings.afterCapture()); });
    settings.setAfterCapture(AfterCapture::copy);
    settings.setAfterCapture(AfterCapture::copy);
    // The first signal finds no stored value and reads the default editor; the second finds the
    // copy stored by the first call, which is then written again.
    EXPECT_EQ(seenAtSignal, (QList<AfterCapture> { AfterCapture::editor, AfterCapture::copy }))
        << "signalled synchronously, before the value was stored, also when it did not change";
}

// Covers three properties of the posts in turn: they follow the setter's return, they keep the
// order of the writes, and they arrive on the main thread whichever thread wrote.
TEST_F(AppSettingsTest, NotificationsArriveOnTheMainQueueAfterTheWriteInOrder)
{
    UserDefaults store(path());
    AppSettings settings(store);
    // Refers to the local settings object, so no delivery may run this probe once the test body
    // has ended.
    probe = [&] { return QVariant(rawValue(settings.afterCapture())); };

    // Brackets the setter call. A post delivered from within it would record false and fail the
    // afterSetterReturned check below.
    setterReturned = false;
    settings.setAfterCapture(AfterCapture::editor);
    setterReturned = true;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return posts.size() == 1; }));
    EXPECT_EQ(posts[0].key, QStringLiteral("general.afterCapture"));
    EXPECT_TRUE(posts[0].afterSetterReturned);
    EXPECT_TRUE(posts[0].onMainThread);
    EXPECT_EQ(store.stringValue(QStringLiteral("general.afterCapture")), QStringLiteral("editor"));

    // Two writes before the main queue turns: two posts in order, and the first observer
    // already reads the second value.
    posts.clear();
    settings.setAfterCapture(AfterCapture::save);
    settings.setAfterCapture(AfterCapture::copy);
    TestSupport::drainMainQueue();
    ASSERT_EQ(posts.size(), 2);
    // Posts are not merged, yet neither carries its own value: both reads happen after both
    // writes, so the first post also finds "copy" and the intermediate "save" is not seen.
    EXPECT_EQ(posts[0].valueThen, str("copy"));
    EXPECT_EQ(posts[1].valueThen, str("copy"));

    // A write from a worker thread is still announced on the main thread.
    posts.clear();
    probe = nullptr;
    std::thread worker([&] {
        settings.setTimerSeconds(10);
        settings.setJpegQuality(70);
    });
    // Joining blocks the main thread, so nothing can be delivered until the wait below turns the
    // queue. A setter that waited for its own delivery would hang here.
    worker.join();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return posts.size() == 2; }));
    EXPECT_EQ(posts[0].key, QStringLiteral("general.timerSeconds"));
    EXPECT_EQ(posts[1].key, QStringLiteral("save.jpegQuality"));
    EXPECT_TRUE(posts[0].onMainThread && posts[1].onMainThread);
    EXPECT_EQ(settings.timerSeconds(), 10);
}

// Constructing AppSettings turns a stored "auto" into "png" unless migrated.formatPNG is true, and
// then sets that flag. Each row starts from its own file and checks the getter, the file and the
// absence of posts.
TEST_F(AppSettingsTest, FormatMigrationRunsOnceWithoutNotifying)
{
    struct Row {
        const char* name;
        const char* json;
        // No value means that the key must be absent from the file, not stored as the default.
        std::optional<QString> storedFormat;
        // Kept apart from the stored text because they can differ: "Auto" stays in the file as it
        // is, but matches no format and reads as png.
        ImageFormatChoice reads;
    };
    const Row rows[] = {
        { "auto becomes png", R"({"save.format": "auto"})", QStringLiteral("png"), ImageFormatChoice::png },
        { "auto chosen after the migration stays", R"({"save.format": "auto", "migrated.formatPNG": true})",
            QStringLiteral("auto"), ImageFormatChoice::automatic },
        { "no format stays absent", R"({})", std::nullopt, ImageFormatChoice::png },
        { "jpeg untouched", R"({"save.format": "jpeg"})", QStringLiteral("jpeg"), ImageFormatChoice::jpeg },
        { "other case untouched", R"({"save.format": "Auto"})", QStringLiteral("Auto"),
            ImageFormatChoice::png },
        { "flag false still migrates", R"({"save.format": "auto", "migrated.formatPNG": false})",
            QStringLiteral("png"), ImageFormatChoice::png },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        posts.clear();
        const auto store = storeWith(row.json);
        AppSettings settings(*store);
        EXPECT_EQ(settings.imageFormat(), row.reads);
        // Opened before the queue turns, so the migrated format and the flag must already be in
        // the file once the constructor is done.
        UserDefaults reread(path());
        EXPECT_EQ(reread.stringValue(QStringLiteral("save.format")), row.storedFormat);
        EXPECT_EQ(reread.boolValue(QStringLiteral("migrated.formatPNG")), true);
        TestSupport::drainMainQueue();
        EXPECT_TRUE(posts.isEmpty());
    }
    // The next start finds the flag and leaves a later choice of Automatic alone.
    const auto store = storeWith(R"({"save.format": "auto"})");
    {
        // The constructor migrates "auto" to "png" and sets the flag; the next line then stores
        // "auto" again, this time as a choice.
        AppSettings first(*store);
        first.setImageFormat(ImageFormatChoice::automatic);
    }
    // Uses the same store, flag included. A migration that ran again would give png here.
    AppSettings second(*store);
    EXPECT_EQ(second.imageFormat(), ImageFormatChoice::automatic);
}

// Checks both directions: a stored text with a leading ~ gives an absolute folder, and a chosen
// absolute folder is stored with ~ where it lies in the home folder.
TEST_F(AppSettingsTest, SaveFolderExpandsAndAbbreviatesTheHomeFolder)
{
    UserDefaults store(path());
    AppSettings settings(store);
    const QString home = StandardFolders::homeFolder();
    // Serves two tables with opposite roles. In the second one, stored holds the absolute folder
    // that is chosen and folder the text expected in the store.
    struct Row {
        QString stored;
        QString folder;
    };
    // An empty text selects the Vantle folder under the pictures folder, a trailing slash is
    // dropped, and ~ is expanded at the start alone, so "/srv/~/x" passes unchanged.
    const Row rows[] = {
        { QString(), StandardFolders::picturesFolder() + "/Vantle" },
        { "~/Desktop/Shots", home + "/Desktop/Shots" },
        { "~", home },
        { "/srv/shots/", "/srv/shots" },
        { "/srv/~/x", "/srv/~/x" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.toStdString());
        settings.setSaveFolderPath(row.stored);
        EXPECT_EQ(settings.saveFolderURL(), row.folder);
    }
    EXPECT_EQ(StandardFolders::picturesFolder(), QDir::cleanPath(qEnvironmentVariable("XDG_PICTURES_DIR")));
    // Delivers the posts of the loop above, so that none of them is counted in the loop below.
    TestSupport::drainMainQueue();

    // The third row shares the home folder's text but not its path: with a home of /home/u,
    // /home/ux/Shots is a sibling and must not become "~x/Shots".
    const Row chosen[] = {
        { home + "/Desktop/Shots", "~/Desktop/Shots" },
        { home, "~" },
        { home + "x/Shots", home + "x/Shots" },
        { "/srv/shots", "/srv/shots" },
    };
    for (const Row& row : chosen) {
        SCOPED_TRACE(row.stored.toStdString());
        posts.clear();
        settings.setSaveFolder(row.stored);
        EXPECT_EQ(store.stringValue(QStringLiteral("save.folder")), row.folder);
        // Expanding the stored text gives back the folder that was chosen, so the two conversions
        // undo each other.
        EXPECT_EQ(settings.saveFolderURL(), row.stored);
        TestSupport::drainMainQueue();
        ASSERT_EQ(posts.size(), 1);
        EXPECT_EQ(posts[0].key, QStringLiteral("save.folder"));
    }
}

// Points XDG_DATA_HOME into the temporary folder, since the application folder is derived from
// that variable on each call. The old value is put back at the end for the tests that follow.
TEST_F(AppSettingsTest, DataFolderIsCreatedPrivateOrReportedMissing)
{
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const QString dataHome = dir.filePath(QStringLiteral("data"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const auto folder = AppSettings::appSupportDirectory();
    ASSERT_TRUE(folder);
    // Nothing has created the data folder beforehand, so the call has to make the missing parent
    // as well.
    EXPECT_EQ(*folder, dataHome + "/Vantle");
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask removes the file type bits and leaves the permissions: 0700 gives the owner full
    // access and group and others none.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(AppSettings::appSupportDirectory(), folder) << "an existing folder is no error";

    // A file where the folder's parent should be: the folder cannot be made.
    TestSupport::writeFile(dir.filePath(QStringLiteral("blocked")), "x");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("blocked"))));
    // The variable now names a regular file, so no folder can exist below it. The result is an
    // empty optional, not a path that cannot be used.
    EXPECT_EQ(AppSettings::appSupportDirectory(), std::nullopt);
    qputenv("XDG_DATA_HOME", savedDataHome);
}

TEST_F(AppSettingsTest, SharedInstanceUsesTheStandardStore)
{
    AppSettings& shared = AppSettings::shared();
    EXPECT_EQ(&shared, &AppSettings::shared());
    EXPECT_EQ(&shared.store(), &UserDefaults::standard());
    // The flag in the standard store shows that the shared instance went through the same
    // migrating constructor as the others.
    EXPECT_EQ(UserDefaults::standard().boolValue(QStringLiteral("migrated.formatPNG")), true);
}

} // namespace
