/*
 * Checks how a document is written to a package, a folder with document.json, base.png and an
 * images folder, and how packages and plain image files are opened. Typically a test takes a save
 * snapshot, writes it into a temporary folder, may then spoil a file in it, and reads the package
 * back to compare the document or the error code. writePackage returns an error or nothing, so
 * ASSERT_FALSE around it means the write succeeded. readPackage returns either a document or an
 * error. Texts of errors follow the shared interface language.
 */
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/LastRender.h"
#include "KivEditor/EditorWindow/RenderSnapshot.h"
#include "KivEditor/SRGBColorSpace.h"
#include "KivKit/Language/Lang.h"

#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace EditorFixtures;

namespace {

// Opens a package that is expected to be good. An error is recorded as a test failure with its
// description and null comes back, so callers that go on to use the document assert it first.
EditorDocumentPtr read(const QString& path)
{
    auto result = EditorDocument::readPackage(path);
    if (auto* error = std::get_if<EditorDocument::FileError>(&result)) {
        ADD_FAILURE() << "read failed: " << error->description().toStdString();
        return nullptr;
    }
    return std::get<EditorDocumentPtr>(result);
}

// The same pixels in the same colour space as the editor draws them: an untagged picture is sRGB
// (and is read back tagged so).
bool samePixels(const QImage& a, const QImage& b)
{
    // Both go to one pixel format first, since a decoded PNG may have another format than the
    // image that was saved. The colour space is worked out from the pictures as passed in, before
    // the conversion.
    QImage left = a.convertToFormat(QImage::Format_ARGB32);
    QImage right = b.convertToFormat(QImage::Format_ARGB32);
    left.setColorSpace(bitmapColorSpace(a));
    right.setColorSpace(bitmapColorSpace(b));
    return left == right;
}

// Malformed JSON gives an empty object here, so a broken manifest shows up as missing values in
// the caller's checks.
QJsonObject manifestOf(const QString& package)
{
    return QJsonDocument::fromJson(TestSupport::readFile(package + "/document.json")).object();
}

// A random document with every kind and field, pasted images and transparency.
EditorDocumentPtr randomDocument(std::mt19937& random, bool hasAlpha)
{
    QImage base(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(
                x, y, qRgba(random() % 256, random() % 256, random() % 256, hasAlpha ? random() % 256 : 255));
    ShotContext context;
    context.appName = QStringLiteral("Trình duyệt");
    context.url = QStringLiteral("https://example.test/a?b=c");
    // The 456 milliseconds are there on purpose: the manifest stores whole seconds, so the round
    // trip has to compare dates by seconds. The source rectangle is present in some documents and
    // absent in others.
    auto shot = std::make_shared<Shot>(base, 1 + random() % 3,
        QDateTime::fromSecsSinceEpoch(1714552200 + random() % 100000).addMSecs(456), context,
        random() % 2 ? std::optional(QRectF(10.5, 20, 300, 200)) : std::nullopt, std::nullopt, hasAlpha);
    QHash<QUuid, QImage> images;
    QList<Annotation> annotations;
    // One annotation of each kind, so the table holds a single picture, and comparing the first
    // entry of the table is enough for the callers.
    for (AnnotationKind kind : allCases<AnnotationKind>()) {
        Annotation a = randomAnnotation(random, kind, QSizeF(64, 48));
        if (kind == AnnotationKind::image) {
            const QUuid id = QUuid::createUuid();
            QImage pasted(8, 6, QImage::Format_ARGB32);
            // Half-transparent, so a loss of alpha in the pasted picture's PNG would change its
            // pixels.
            pasted.fill(qRgba(10, 200, 30, 128));
            images.insert(id, pasted);
            a.imageID = id;
        }
        annotations.append(a);
    }
    return EditorDocument::create(shot, annotations, images);
}

// Gives each test its own temporary folder, which is deleted with the fixture, so file names may
// repeat between tests.
class EditorDocumentPackageTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const QString& name) const { return folder.filePath(name); }
};

} // namespace

TEST_F(EditorDocumentPackageTest, RandomDocumentsRoundTrip)
{
    // A fixed seed repeats the same number sequence on each run, so a failing round can be run
    // again.
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds have a transparent base, even rounds an opaque one.
        auto doc = randomDocument(random, round % 2);
        const QString package = path(QStringLiteral("round%1.vantle").arg(round));
        ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
        auto back = read(package);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->annotations(), doc->annotations());
        EXPECT_TRUE(samePixels(back->base(), doc->base()));
        ASSERT_EQ(back->images().keys(), doc->images().keys());
        EXPECT_TRUE(samePixels(back->images().begin().value(), doc->images().begin().value()));
        EXPECT_EQ(back->shot()->scale, doc->shot()->scale);
        EXPECT_EQ(back->shot()->date.toSecsSinceEpoch(), doc->shot()->date.toSecsSinceEpoch());
        EXPECT_EQ(back->shot()->context, doc->shot()->context);
        EXPECT_EQ(back->shot()->hasAlpha, doc->shot()->hasAlpha);
        EXPECT_EQ(back->shot()->sourceRect.has_value(), doc->shot()->sourceRect.has_value());
        // A reopened document belongs to the package it came from: both the shot and the document
        // carry its absolute path, so the next save can go to the same place.
        EXPECT_EQ(back->shot()->fileURL, QFileInfo(package).absoluteFilePath());
        EXPECT_EQ(back->documentURL(), QFileInfo(package).absoluteFilePath());
        // Opening makes a new shot with its own id, while the annotations keep theirs, as their
        // comparison above requires.
        EXPECT_NE(back->shot()->id, doc->shot()->id);
        EXPECT_FALSE(back->isDirty());
        EXPECT_EQ(back->version(), 0);

        const QString again = path(QStringLiteral("again%1.vantle").arg(round));
        ASSERT_FALSE(EditorDocument::writePackage(back->makeSaveSnapshot(), again));
        // Saving the reopened document must give the same bytes. This also catches changes in
        // number formatting, key order or omitted keys that comparing the two documents would let
        // through.
        EXPECT_EQ(TestSupport::readFile(again + "/document.json"),
            TestSupport::readFile(package + "/document.json"));
    }
}

TEST_F(EditorDocumentPackageTest, GoldenManifest)
{
    // The 750 milliseconds are cut off and not rounded: the manifest below says 08:30:00, not
    // 08:30:01.
    auto shot = std::make_shared<Shot>(
        solidImage(4, 3), 2, QDateTime(QDate(2024, 5, 1), QTime(8, 30, 0, 750), Qt::UTC));
    Annotation a(AnnotationKind::arrow);
    // Given in lower case, but the manifest writes ids in upper case.
    a.id = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    a.points = { { 1, 2 }, { 3.5, 4 } };
    a.rect = QRectF(10, 20, 30, 40);
    a.seed = 12.5;
    a.color = RGBA(1, 0, 0.5, 1);
    auto doc = EditorDocument::create(shot, { a });
    const QString package = path("golden.vantle");
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
    // The comparison is byte for byte, so indentation, sorted keys, whole numbers without a
    // fraction and the line break at the end all count. Optional values that are not set leave no
    // key: there is no imageID in the annotation and no source rectangle beside the date. A change
    // to this text is a change to the file format.
    const QByteArray expected = R"({
    "annotations": [
        {
            "color": {
                "a": 1,
                "b": 0.5,
                "g": 0,
                "r": 1
            },
            "corner": 0,
            "curved": false,
            "fill": 0,
            "fontSize": 26,
            "id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
            "kind": "arrow",
            "number": 1,
            "opacity": 1,
            "param": 0,
            "points": [
                [
                    1,
                    2
                ],
                [
                    3.5,
                    4
                ]
            ],
            "rect": [
                [
                    10,
                    20
                ],
                [
                    30,
                    40
                ]
            ],
            "seed": 12.5,
            "shadow": true,
            "stroke": "normal",
            "text": "",
            "width": 8
        }
    ],
    "context": {
    },
    "date": "2024-05-01T08:30:00Z",
    "format": "vantle",
    "hasAlpha": false,
    "images": [
    ],
    "scale": 2,
    "version": 1
}
)";
    EXPECT_EQ(TestSupport::readFile(package + "/document.json"), expected);
    // The images folder is made even when there is nothing to put into it.
    EXPECT_TRUE(QFileInfo(package + "/images").isDir());
    EXPECT_TRUE(QDir(package + "/images").isEmpty());
    QImageReader reader(package + "/base.png");
    const QImage base = reader.read();
    // Scale 1 stands for 72 dpi, so scale 2 is written as 144 dpi. PNG counts dots per metre: 144
    // / 0.0254 is about 5669.3, stored as 5669.
    EXPECT_EQ(base.dotsPerMeterX(), qRound(144 / 0.0254));
}

TEST_F(EditorDocumentPackageTest, SavingOverAPackageReplacesItWhole)
{
    const QString package = path("over.vantle");
    auto doc = makeDocument(20, 20);
    // pasteImage returns the annotation's id. The picture has another id, read from imageID below,
    // and that one names its file.
    const QUuid first = doc->pasteImage(solidImage(5, 5));
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
    const QUuid imageID = *doc->annotations().first().imageID;
    EXPECT_TRUE(QFile::exists(package + "/images/" + uuidText(imageID) + ".png"));
    EXPECT_EQ(manifestOf(package).value("images").toArray().first().toString(), uuidText(imageID));
    doc->deleteAnnotations({ first });
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
    // The second save no longer has the picture, so its file must be gone: the new package takes
    // the old one's place and is not merged into it.
    EXPECT_TRUE(QDir(package + "/images").isEmpty());
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "over.vantle" });

    // A failing write keeps the old package and leaves no staging folder.
    auto broken = makeDocument(20, 20);
    Annotation nan(AnnotationKind::rect);
    // JSON has no form for NaN, so this document cannot be written, which makes the save fail
    // while a good package already stands at the path.
    nan.width = std::nan("");
    broken->add(nan);
    const QByteArray before = TestSupport::readFile(package + "/document.json");
    const auto error = EditorDocument::writePackage(broken->makeSaveSnapshot(), package);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->description().isEmpty());
    EXPECT_EQ(TestSupport::readFile(package + "/document.json"), before);
    // Hidden entries are counted too, since a staging folder left behind would be hidden. The one
    // entry is the old package.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

// Each row writes a fresh good package, spoils one thing in it and opens it. Rows with a code must
// be refused with exactly that code; the others must open with the given number of annotations,
// the first of them unchanged.
TEST_F(EditorDocumentPackageTest, HostilePackages)
{
    using Code = EditorDocument::FileError::Code;
    auto doc = makeDocument(20, 20);
    Annotation kept(AnnotationKind::rect);
    doc->add(kept);
    const QString good = path("good.vantle");
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), good));
    const QJsonObject manifest = manifestOf(good);

    struct Row {
        const char* name;
        std::function<void(const QString& package)> spoil;
        std::optional<Code> error; // none: opens
        // One is the annotation each good package starts with. A row that adds a second one and
        // still expects 1 says that the addition was dropped on opening.
        qsizetype annotations = 1;
    };
    const auto setManifest = [](const QString& package, const QJsonObject& object) {
        TestSupport::writeFile(package + "/document.json", QJsonDocument(object).toJson());
    };
    // Returns a function that rewrites the manifest with one key changed. The inner function
    // copies the manifest, key and value, because it runs later, from the table.
    const auto withKey = [&](const char* key, QJsonValue value) {
        return [=](const QString& package) {
            QJsonObject changed = manifest;
            changed.insert(QLatin1String(key), value);
            setManifest(package, changed);
        };
    };
    // Appends a changed copy of the first annotation and leaves the original in place. The copy
    // gets a new id, so the change made to it is what decides its fate, not a repeated id.
    const auto withAnnotation = [&](std::function<void(QJsonObject&)> change) {
        return [=](const QString& package) {
            QJsonObject changed = manifest;
            QJsonArray list = changed.value("annotations").toArray();
            QJsonObject extra = list.first().toObject();
            extra.insert("id", uuidText(QUuid::createUuid()));
            change(extra);
            list.append(extra);
            changed.insert("annotations", list);
            setManifest(package, changed);
        };
    };
    // Refusal and repair are kept apart. A wrong format name, version 0 or a version of the wrong
    // type refuses the document, while a higher version opens and a scale out of range is
    // replaced. An annotation with a value out of range is dropped alone, but one that lacks a
    // required key fails the whole document.
    const Row rows[] = {
        { "untouched", [](const QString&) {}, std::nullopt },
        { "no manifest", [](const QString& p) { QFile::remove(p + "/document.json"); }, Code::fileSystem },
        { "not JSON", [](const QString& p) { TestSupport::writeFile(p + "/document.json", "{\"format\": "); },
            Code::notADocument },
        { "NaN literal",
            [](const QString& p) { TestSupport::writeFile(p + "/document.json", "{\"scale\": NaN}"); },
            Code::notADocument },
        { "2 GB sparse manifest",
            [](const QString& p) {
                // Extends the file to 2,147,483,648 bytes without writing data, so the row costs
                // hardly any disk space. The reader has to refuse it by its size, within the time
                // limit below.
                ASSERT_EQ(::truncate(QFile::encodeName(p + "/document.json").constData(), 2LL << 30), 0);
            },
            Code::tooLarge },
        { "format Vantle", withKey("format", "Vantle"), Code::notADocument },
        { "version 0", withKey("version", 0), Code::notADocument },
        { "version 2 opens", withKey("version", 2), std::nullopt },
        { "version as text", withKey("version", "1"), Code::notADocument },
        { "scale 0.25 opens with 2", withKey("scale", 0.25), std::nullopt },
        { "date with milliseconds", withKey("date", "2024-05-01T08:30:00.123Z"), Code::notADocument },
        { "base missing", [](const QString& p) { QFile::remove(p + "/base.png"); }, Code::missingImage },
        { "base truncated",
            [](const QString& p) {
                QByteArray png = TestSupport::readFile(p + "/base.png");
                TestSupport::writeFile(p + "/base.png", png.left(png.size() / 2));
            },
            Code::missingImage },
        { "base 300,000 px high",
            [](const QString& p) {
                // In a PNG the image height is the big-endian number in bytes 20 to 23: 8 bytes of
                // signature, 4 of length, 4 of chunk type and 4 of width come before it.
                // 0x000493E0 is 300,000. The chunk's checksum is left as it was and no longer
                // matches.
                QByteArray png = TestSupport::readFile(p + "/base.png");
                png[20] = char(0x00);
                png[21] = char(0x04);
                png[22] = char(0x93);
                png[23] = char(0xE0); // IHDR height
                TestSupport::writeFile(p + "/base.png", png);
            },
            Code::missingImage },
        { "base is a link to /dev/zero",
            [](const QString& p) {
                QFile::remove(p + "/base.png");
                // /dev/zero has no end, so a reader that followed the link and read to the end
                // would not return.
                QFile::link("/dev/zero", p + "/base.png");
            },
            Code::missingImage },
        { "manifest is a link",
            [](const QString& p) {
                // The manifest's content is intact behind the link, so the refusal comes from its
                // being a link and not from what it says.
                QFile::rename(p + "/document.json", p + "/real.json");
                QFile::link(p + "/real.json", p + "/document.json");
            },
            Code::fileSystem },
        { "base is a FIFO",
            [](const QString& p) {
                QFile::remove(p + "/base.png");
                // Opening a FIFO for reading normally blocks until someone opens it for writing,
                // which nobody does here. The reader has to see that it is not a regular file
                // first.
                ASSERT_EQ(::mkfifo(QFile::encodeName(p + "/base.png").constData(), 0600), 0);
            },
            Code::missingImage },
        { "image entry ../x is skipped", withKey("images", QJsonArray { "../x", "../../etc/passwd" }),
            std::nullopt },
        { "annotation with 1e300 dropped", withAnnotation([](QJsonObject& a) { a.insert("width", 1e300); }),
            std::nullopt },
        { "annotation past a million px dropped", withAnnotation([](QJsonObject& a) {
             // The point lies at x 2,000,000, twice the distance the row's name allows.
             a.insert("points", QJsonArray { QJsonArray { 2e6, 0 } });
         }),
            std::nullopt },
        { "magnifier factor 40 dropped", withAnnotation([](QJsonObject& a) {
             // 40 is out of range for a magnifier, while the last row shows that 16 is still
             // accepted, well above the 4 that the panel's slider offers.
             a.insert("kind", "magnifier");
             a.insert("param", 40);
         }),
            std::nullopt },
        { "image annotation without its image dropped", withAnnotation([](QJsonObject& a) {
             a.insert("kind", "image");
             // A new id that no picture in the package has, so the annotation would have nothing
             // to draw.
             a.insert("imageID", uuidText(QUuid::createUuid()));
         }),
            std::nullopt },
        { "an unreadable annotation fails the document",
            withAnnotation([](QJsonObject& a) { a.remove("seed"); }), Code::notADocument },
        { "a magnifier at factor 16 stays", withAnnotation([](QJsonObject& a) {
             a.insert("kind", "magnifier");
             a.insert("param", 16);
         }),
            std::nullopt, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's name becomes the folder's name. Slashes are replaced too, since the name with
        // "../x" in it would otherwise point into another folder.
        const QString package
            = path(QString::fromLatin1(row.name).replace(u' ', u'_').replace(u'/', u'_') + ".vantle");
        ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
        row.spoil(package);
        // Only the read is timed; writing and spoiling the package happen before the clock starts.
        QElapsedTimer timer;
        timer.start();
        auto result = EditorDocument::readPackage(package);
        EXPECT_LT(timer.elapsed(), 1000);
        if (row.error) {
            ASSERT_TRUE(std::holds_alternative<EditorDocument::FileError>(result));
            const auto& error = std::get<EditorDocument::FileError>(result);
            EXPECT_EQ(error.code, *row.error);
            EXPECT_FALSE(error.description().isEmpty());
        } else {
            ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(result));
            const auto& opened = std::get<EditorDocumentPtr>(result);
            EXPECT_EQ(opened->annotations().size(), row.annotations);
            // Whatever was dropped or repaired, the good annotation must come through whole and
            // stay first.
            EXPECT_EQ(opened->annotations().first(), kept);
        }
    }
}

// A package whose description cannot be read says so in the interface language, not in the
// system's English words ("No such file or directory" for a FIFO, "Not a directory" for a file).
TEST_F(EditorDocumentPackageTest, UnreadablePackagesSayWhyInTheInterfaceLanguage)
{
    auto doc = makeDocument(20, 20);
    struct Row {
        const char* name;
        std::function<void(const QString& package)> spoil;
    };
    const Row rows[] = {
        { "no description", [](const QString& p) { QFile::remove(p + "/document.json"); } },
        { "description is a FIFO",
            [](const QString& p) {
                QFile::remove(p + "/document.json");
                ASSERT_EQ(::mkfifo(QFile::encodeName(p + "/document.json").constData(), 0600), 0);
            } },
        { "a plain file with the document's name",
            [](const QString& p) {
                // Here the package path itself is a file, so document.json cannot even be looked
                // up inside it. The user still gets the same message as for a missing description.
                ASSERT_TRUE(QDir(p).removeRecursively());
                TestSupport::writeFile(p, "plain");
            } },
    };
    const QString vietnamese = QStringLiteral("Tài liệu không có phần mô tả (document.json) đọc được.");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString package = path(QString::fromLatin1(row.name).replace(u' ', u'_') + ".vantle");
        ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
        row.spoil(package);
        // Vietnamese is set just around the read and the old language is put back before the first
        // check, because a failing ASSERT leaves the test at once.
        const AppLanguage before = Lang::shared().current();
        Lang::shared().setCurrent(AppLanguage::vi);
        const auto result = EditorDocument::readPackage(package);
        Lang::shared().setCurrent(before);
        ASSERT_TRUE(std::holds_alternative<EditorDocument::FileError>(result));
        const auto& error = std::get<EditorDocument::FileError>(result);
        EXPECT_EQ(error.code, EditorDocument::FileError::Code::fileSystem);
        // The description is asked for after the language was switched back and must still be
        // Vietnamese, so the error has to fix its text when it is made.
        EXPECT_EQ(error.description().toStdString(), vietnamese.toStdString());
    }
}

TEST_F(EditorDocumentPackageTest, ASaveClearsWhatAKilledSaveLeftBeside)
{
    auto doc = makeDocument(20, 20);
    const QString package = path("notes.vantle");
    // A save killed half-way leaves its hidden staging package in the user's folder.
    const QString leftover = path(".vantle-staging-0A1B2C3D-0000-4000-8000-00000000000F.vantle");
    TestSupport::writeFile(leftover + "/base.png", "half");
    // It has the staging prefix but is a plain file, so a clean-up that went by the name alone
    // would delete it.
    TestSupport::writeFile(path(".vantle-staging-notes.txt"), "a file of the user's, not a folder of ours");
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(path(".vantle-staging-notes.txt")));
    // Lists folders with the staging prefix, hidden ones included, so it finds the old leftover as
    // well as a staging folder that this save might leave.
    const QStringList hidden = QDir(QFileInfo(package).absolutePath())
                                   .entryList({ QStringLiteral(".vantle-staging-*") },
                                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(' ').toStdString();
    EXPECT_TRUE(read(package));
}

TEST_F(EditorDocumentPackageTest, ScaleFromTheManifest)
{
    auto doc = makeDocument(20, 20);
    // Pairs of the scale written and the scale expected on opening. 0.5 and 8 are accepted as they
    // are; 0.25 and 12 lie outside the range and are read as 2.
    for (const auto& [written, read_] :
        { std::pair { 0.25, 2.0 }, { 12.0, 2.0 }, { 0.5, 0.5 }, { 8.0, 8.0 } }) {
        SCOPED_TRACE(written);
        const QString package = path(QStringLiteral("scale%1.vantle").arg(written));
        auto snapshot = doc->makeSaveSnapshot();
        // The scale is changed in the snapshot, after the document was made, so the manifest
        // really holds the value out of range and the reader is what corrects it.
        snapshot.scale = written;
        ASSERT_FALSE(EditorDocument::writePackage(snapshot, package));
        auto opened = read(package);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->shot()->scale, read_);
    }
}

TEST_F(EditorDocumentPackageTest, PlainImageFiles)
{
    struct Row {
        const char* name;
        std::optional<double> dpi;
        const char* format;
        QImage::Format pixels;
        double scale;
        bool hasAlpha;
    };
    // The scale is the resolution divided by 72, rounded and held between 1 and 3: 108 / 72 = 1.5
    // gives 2, 100 / 72 is about 1.39 and gives 1, and 300 / 72 is about 4.17 and gives 3. Without
    // a resolution it is 1.
    const Row rows[] = {
        { "144 dpi PNG", 144, "png", QImage::Format_RGB32, 2, false },
        { "108 dpi PNG", 108, "png", QImage::Format_RGB32, 2, false },
        { "100 dpi PNG", 100, "png", QImage::Format_RGB32, 1, false },
        { "300 dpi PNG", 300, "png", QImage::Format_ARGB32, 3, true },
        { "PNG without resolution", std::nullopt, "png", QImage::Format_ARGB32_Premultiplied, 1, true },
        { "144 dpi JPEG", 144, "jpg", QImage::Format_RGB32, 2, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QImage image(16, 8, row.pixels);
        // The alpha of 200 counts just for the ARGB formats; an RGB32 image is opaque whatever is
        // filled in, hence hasAlpha is false in those rows.
        image.fill(qRgba(1, 2, 3, 200));
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, row.format);
        if (row.dpi) {
            // Qt takes dots per metre, and an inch is 0.0254 m: 144 dpi becomes 5669.
            image.setDotsPerMeterX(qRound(*row.dpi / 0.0254));
            image.setDotsPerMeterY(qRound(*row.dpi / 0.0254));
        }
        ASSERT_TRUE(writer.write(image));
        if (!row.dpi) {
            // Qt always writes pHYs; take it out.
            const qsizetype at = data.indexOf("pHYs");
            // A failed search gives -1 and stops here, before remove could cut bytes elsewhere. A
            // chunk's type has its 4-byte length in front of it, so a real match lies past 4.
            ASSERT_GT(at, 4);
            // The whole chunk goes: 4 bytes of length, 4 of type, 9 of data and 4 of checksum make
            // 21, starting 4 bytes before the type. Cutting less would break the chunks that
            // follow.
            data.remove(at - 4, 21);
        }
        const QString file = path(QStringLiteral("plain.") + row.format);
        TestSupport::writeFile(file, data);
        const ShotPtr shot = EditorDocument::shotFromImageFile(file);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->scale, row.scale);
        EXPECT_EQ(shot->hasAlpha, row.hasAlpha);
        EXPECT_EQ(shot->fileURL, QFileInfo(file).absoluteFilePath());
        // A plain image carries no word of the app or page it was taken from, so the context is
        // empty.
        EXPECT_EQ(shot->context, ShotContext {});
    }
    // The name says PNG but the content does not, so the file must give no shot.
    TestSupport::writeFile(path("not.png"), "hello");
    EXPECT_FALSE(EditorDocument::shotFromImageFile(path("not.png")));
}

// A picture opened from a package or a plain file is held once: the render the editor keeps of a
// document with nothing drawn on it shares the base's pixels. An untagged picture (most made
// outside) was rendered into an sRGB-tagged copy, which held a 16000² base twice (2 GB).
TEST_F(EditorDocumentPackageTest, AnOpenedPictureIsHeldOnceWithTheEditorsRender)
{
    const auto sharesItsRender = [](const EditorDocument& document) {
        LastRender last;
        const QImage render = last.fullRender(RenderSnapshot::capture(document, false, std::nullopt));
        // Equal addresses mean that both images use one pixel buffer. Equal pixels would not do as
        // a check, since a copy has those too.
        return !render.isNull() && render.constBits() == document.base().constBits();
    };
    QImage untagged(40, 30, QImage::Format_RGB32);
    untagged.fill(qRgb(30, 90, 160));
    // Makes sure the picture really has no colour space, as the first and last cases below depend
    // on that.
    ASSERT_FALSE(untagged.colorSpace().isValid());
    const QString plain = path(QStringLiteral("untagged.png"));
    ASSERT_TRUE(untagged.save(plain));
    {
        SCOPED_TRACE("a plain file");
        const ShotPtr shot = EditorDocument::shotFromImageFile(plain);
        ASSERT_TRUE(shot);
        EXPECT_TRUE(sharesItsRender(*EditorDocument::create(shot)));
    }
    {
        SCOPED_TRACE("a package of ours");
        const QString package = path(QStringLiteral("ours.vantle"));
        ASSERT_FALSE(EditorDocument::writePackage(makeDocument(40, 30)->makeSaveSnapshot(), package));
        const EditorDocumentPtr opened = read(package);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(sharesItsRender(*opened));
    }
    {
        SCOPED_TRACE("a package whose base was made elsewhere");
        const QString package = path(QStringLiteral("elsewhere.vantle"));
        ASSERT_FALSE(EditorDocument::writePackage(makeDocument(40, 30)->makeSaveSnapshot(), package));
        // QFile::copy does not overwrite, so the package's own base has to be removed first. The
        // replacement has the same 40 by 30 size.
        ASSERT_TRUE(QFile::remove(package + QStringLiteral("/base.png")));
        ASSERT_TRUE(QFile::copy(plain, package + QStringLiteral("/base.png")));
        const EditorDocumentPtr opened = read(package);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(sharesItsRender(*opened));
    }
}

TEST_F(EditorDocumentPackageTest, ImageFileShotIsDatedByItsFileNotByTheOpening)
{
    // A shot reopened from its file is named after its date: the file's time, not the moment it
    // was opened, also where the file system keeps no birth time.
    const QString file = path(QStringLiteral("old.png"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));
    const QDateTime taken(QDate(2024, 3, 5), QTime(14, 7, 9));
    {
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    const ShotPtr shot = EditorDocument::shotFromImageFile(file);
    ASSERT_TRUE(shot);
    // The date has no fraction of a second, so it can be compared exactly, even where the file
    // system stores whole seconds.
    EXPECT_EQ(shot->date, taken);
}

TEST_F(EditorDocumentPackageTest, BackgroundSaveAndEditsDuringIt)
{
    auto doc = makeDocument(30, 30);
    doc->add(Annotation(AnnotationKind::rect));
    // The outer optional says whether the completion has run, the inner one holds its error if
    // there was one. So has_value() means finished, and an empty inner value means saved.
    std::optional<std::optional<EditorDocument::FileError>> done;
    doc->saveAsync(path("async.vantle"), [&](auto error) { done = error; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.has_value(); }));
    EXPECT_FALSE(*done);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(doc->documentURL(), path("async.vantle"));

    done.reset();
    doc->saveAsync(path("async2.vantle"), [&](auto error) { done = error; });
    doc->add(Annotation(AnnotationKind::line)); // edited while the write runs
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.has_value(); }));
    // The finished save does not contain the line added after it began, so the document must stay
    // dirty although the save succeeded. Its URL moves to the new package all the same.
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(doc->documentURL(), path("async2.vantle"));

    // The earlier of two saves, finishing first, neither cleans the document nor moves its URL.
    int completions = 0;
    doc->saveAsync(path("first.vantle"), [&](auto) { ++completions; });
    doc->saveAsync(path("second.vantle"), [&](auto) { ++completions; });
    // Both completions must run, the overtaken save's too, or a caller waiting for it would wait
    // for ever.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return completions == 2; }));
    EXPECT_EQ(doc->documentURL(), path("second.vantle"));
    EXPECT_FALSE(doc->isDirty());

    // Two saves to one place: whatever order the writes run in, the newer content stays.
    completions = 0;
    doc->saveAsync(path("same.vantle"), [&](auto) { ++completions; });
    // The ellipse separates the two saves: just the second one contains it, so a missing ellipse
    // in the package means the older write came last.
    doc->add(Annotation(AnnotationKind::ellipse));
    doc->saveAsync(path("same.vantle"), [&](auto) { ++completions; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return completions == 2; }));
    EXPECT_EQ(read(path("same.vantle"))->annotations(), doc->annotations());
    EXPECT_FALSE(doc->isDirty());

    done.reset();
    doc->saveAsync(path("missing-folder/x/y.vantle"), [&](auto error) { done = error; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done.has_value(); }));
    // The parent folders do not exist, so the save must report an error, and the document keeps
    // the URL of its last successful save.
    EXPECT_TRUE(*done);
    EXPECT_EQ(doc->documentURL(), path("same.vantle"));
}

// What the editor may hold it can save and open again, exactly: a document at each bound reopens
// with every annotation, point and character it had, and one step past a bound is refused with a
// message that names the bound.
TEST_F(EditorDocumentPackageTest, DocumentsAtEachBoundReopenExactly)
{
    const auto stroke = [](qsizetype count, double y) {
        Annotation a(AnnotationKind::pen);
        // Thirds and steps of 0.7 have no exact binary or short decimal form, so the points come
        // back equal only if the manifest keeps full precision. The modulo holds x below 501
        // however many points there are.
        for (qsizetype i = 0; i < count; ++i)
            a.points.append(QPointF(0.125 * double(i % 4000) + 1.0 / 3.0, y + double(i % 7) * 0.7));
        return a;
    };
    const auto text = [](qsizetype count) {
        Annotation a(AnnotationKind::text);
        // This letter takes three bytes in UTF-8, so a bound that counted bytes instead of
        // characters would refuse a text of permitted length.
        a.text = QString(count, QChar(u'ữ'));
        a.rect = QRectF(10, 10, 300, 40);
        return a;
    };
    struct Row {
        const char* name;
        std::function<void(QList<Annotation>&, QHash<QUuid, QImage>&)> fill;
        // None at the bound; past it, words of the refusal.
        const char* refusal = nullptr;
    };
    // Gives count strokes, full ones except for the last, which gets lastPoints. With a count of 1
    // that is the only stroke, so its length alone is tested.
    const auto strokes = [&](int count, qsizetype lastPoints) {
        return [=](QList<Annotation>& list, QHash<QUuid, QImage>&) {
            for (int i = 0; i < count; ++i)
                list.append(stroke(i + 1 == count ? lastPoints : DocumentBounds::maxStrokePoints, i));
        };
    };
    const auto annotations = [](qsizetype count) {
        return [=](QList<Annotation>& list, QHash<QUuid, QImage>&) {
            for (qsizetype i = 0; i < count; ++i) {
                Annotation a(AnnotationKind::rect);
                a.rect = QRectF(double(i % 100), double(i / 100), 5, 5);
                list.append(a);
            }
        };
    };
    // Each picture has its own id and one annotation that uses it, so the table and the list grow
    // together. One past the image bound is 501, far below the 10,000 annotations allowed, so the
    // image bound is what answers.
    const auto images = [](qsizetype count) {
        return [=](QList<Annotation>& list, QHash<QUuid, QImage>& table) {
            for (qsizetype i = 0; i < count; ++i) {
                QImage pasted(2, 2, QImage::Format_ARGB32);
                pasted.fill(qRgba(int(i % 256), 9, 200, 255));
                const QUuid id = QUuid::createUuid();
                table.insert(id, pasted);
                Annotation a(AnnotationKind::image);
                a.imageID = id;
                a.rect = QRectF(1, 1, 2, 2);
                list.append(a);
            }
        };
    };
    // One text for each length. To pass the total bound without passing the bound of a single
    // text, the last row takes two texts of 100,000 characters and a third of one: 200,001 in all.
    const auto texts = [&](QList<qsizetype> lengths) {
        return [=](QList<Annotation>& list, QHash<QUuid, QImage>&) {
            for (const qsizetype length : lengths)
                list.append(text(length));
        };
    };
    // The number of full strokes that just fill the total: 200,000 / 10,000 = 20. One more stroke
    // with a single point makes 200,001, though no stroke is over its own bound.
    const qsizetype strokeCount = DocumentBounds::maxPoints / DocumentBounds::maxStrokePoints;
    const Row rows[] = {
        { "one stroke at its bound", strokes(1, DocumentBounds::maxStrokePoints) },
        { "one stroke past its bound", strokes(1, DocumentBounds::maxStrokePoints + 1),
            "a drawing with more than 10,000 points" },
        { "points at the bound", strokes(int(strokeCount), DocumentBounds::maxStrokePoints) },
        { "points past the bound", strokes(int(strokeCount) + 1, 1), "more than 200,000 points in all" },
        { "annotations at the bound", annotations(DocumentBounds::maxAnnotations) },
        { "annotations past the bound", annotations(DocumentBounds::maxAnnotations + 1),
            "more than 10,000 annotations" },
        { "images at the bound", images(DocumentBounds::maxImages) },
        { "images past the bound", images(DocumentBounds::maxImages + 1), "more than 500 images" },
        { "texts at the bounds",
            texts(
                { DocumentBounds::maxTextLength, DocumentBounds::maxText - DocumentBounds::maxTextLength }) },
        { "a text past its bound", texts({ DocumentBounds::maxTextLength + 1 }),
            "a text longer than 100,000 characters" },
        { "texts past the bound",
            texts({ DocumentBounds::maxTextLength, DocumentBounds::maxText - DocumentBounds::maxTextLength,
                1 }),
            "texts of more than 200,000 characters in all" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QList<Annotation> list;
        QHash<QUuid, QImage> table;
        row.fill(list, table);
        auto doc = EditorDocument::create(std::make_shared<Shot>(solidImage(400, 300), 2.0), list, table);
        const QString package = path(QString::fromLatin1(row.name) + QStringLiteral(".vantle"));
        // The write must succeed in the rows past a bound too. Neither creating the document nor
        // writing it refuses the content here; the reader does.
        ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), package));
        auto result = EditorDocument::readPackage(package);
        if (row.refusal) {
            const auto* error = std::get_if<EditorDocument::FileError>(&result);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code, EditorDocument::FileError::Code::tooLarge);
            // The refusal is matched by its English words, so the test needs English as the
            // current language.
            EXPECT_TRUE(error->description().contains(QString::fromLatin1(row.refusal)))
                << error->description().toStdString();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(result))
            << std::get<EditorDocument::FileError>(result).description().toStdString();
        const EditorDocumentPtr back = std::get<EditorDocumentPtr>(result);
        // Compared as a plain bool, so a failure does not print thousands of annotations.
        EXPECT_TRUE(back->annotations() == doc->annotations());
        EXPECT_EQ(back->images().size(), doc->images().size());
    }
}

// Whatever the editor opens from an image file and saves opens again, a picture over the 512 MB
// the package reader once allowed included. A picture the editor cannot hold is refused when it
// is opened, with the reason, never after the work on it is done.
TEST_F(EditorDocumentPackageTest, AnOpenedImageSavedAsAPackageOpensAgain)
{
    {
        // 12,000 * 11,200 * 4 bytes is 537,600,000, just over the 536,870,912 of 512 MB. The block
        // frees this picture before the file is opened, so that the large copies do not pile up.
        QImage picture(12000, 11200, QImage::Format_RGB32);
        picture.fill(QColor(30, 60, 90));
        QPainter painter(&picture);
        painter.fillRect(QRect(11000, 10000, 900, 1100), Qt::yellow);
        painter.end();
        ASSERT_TRUE(picture.save(path(QStringLiteral("large.png"))));
    }
    EXPECT_EQ(EditorDocument::imageFileRefusal(path(QStringLiteral("large.png"))), std::nullopt);
    const ShotPtr shot = EditorDocument::shotFromImageFile(path(QStringLiteral("large.png")));
    ASSERT_TRUE(shot);
    // Guards the test's premise: with a smaller picture the rest would pass without touching the
    // old limit.
    ASSERT_GT(DocumentBounds::imageBytes(shot->image.width(), shot->image.height()), 512LL * 1024 * 1024);
    Annotation note(AnnotationKind::rect);
    note.rect = QRectF(100, 100, 400, 300);
    EXPECT_FALSE(EditorDocument::writePackage(
        EditorDocument::create(shot, { note })->makeSaveSnapshot(), path(QStringLiteral("large.vantle"))));
    // This variable hides the helper read(), so from here on the package has to be opened through
    // readPackage.
    auto read = EditorDocument::readPackage(path(QStringLiteral("large.vantle")));
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read))
        << std::get<EditorDocument::FileError>(read).description().toStdString();
    const EditorDocumentPtr reopened = std::get<EditorDocumentPtr>(read);
    EXPECT_EQ(reopened->base().size(), QSize(12000, 11200));
    // The point lies in the yellow patch near the bottom right corner, so the far end of the
    // picture must have been decoded too, and not merely the size.
    EXPECT_EQ(reopened->base().pixelColor(11500, 10500), QColor(Qt::yellow));
    EXPECT_EQ(reopened->annotations().size(), 1);

    // Two colours a pixel decode small, but the editor holds four bytes for each: 1.1 GB.
    QImage twoColours(17000, 17000, QImage::Format_Mono);
    twoColours.fill(0);
    ASSERT_TRUE(twoColours.save(path(QStringLiteral("vast.png"))));
    const std::optional<QString> refusal = EditorDocument::imageFileRefusal(path(QStringLiteral("vast.png")));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal,
        QStringLiteral("The image needs more than 1024 MB of memory, more than the editor can hold."));
    // Opening must agree with the refusal: a caller that skips the question still gets no shot.
    EXPECT_FALSE(EditorDocument::shotFromImageFile(path(QStringLiteral("vast.png"))));
}
