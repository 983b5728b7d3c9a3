// The editor window's plain rules: keys, menu tags, Save As sizes and the names of export files.
#include "KivEditor/EditorWindow/EditorKeyTable.h"
#include "KivEditor/EditorWindow/EditorMenuCommand.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/ExportFiles.h"
#include "KivEditor/EditorWindow/ExportSizePreset.h"
#include "KivEditor/EditorWindow/RenderSnapshot.h"
#include "KivKit/Language/Lang.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace EditorWindowRulesTestLocal {

using Cmd = EditorKeyCommand;
// The table compares the whole modifier set, so the rows use these exact combinations: one
// modifier more or less is another key. Ctrl+[ opens the previous shot, Ctrl+Alt+[ sends backward.
constexpr Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
constexpr Qt::KeyboardModifiers altCtrl = Qt::AltModifier | Qt::ControlModifier;

} // namespace EditorWindowRulesTestLocal

// Every row is one lookup in command(). An empty result means that the table has no claim on the
// key, which leaves it to the canvas or to the text being edited.
TEST(EditorKeyTable, KeysMatchTheirExactModifiersAndLeaveTextKeysToTextFields)
{
    using namespace EditorWindowRulesTestLocal;
    struct Row {
        const char* name;
        int key;
        // For printable keys this symbol decides, not the key code: Qt::Key_Plus with Shift and
        // Ctrl zooms in when the text is "=", but finds nothing when it is "+". F2 has no symbol,
        // so its text is empty and the code must identify it.
        const char* text;
        Qt::KeyboardModifiers modifiers;
        // True while a text field is being edited. The same Ctrl+C then gives no command instead
        // of copyAndClose, whereas Ctrl+S gives save either way.
        bool textActive;
        std::optional<Cmd> expected;
    };
    const Row rows[] = {
        { "Ctrl+C copies and may close", Qt::Key_C, "c", ctrl, false, Cmd::copyAndClose },
        { "Ctrl+Shift+C copies and keeps", Qt::Key_C, "c", shiftCtrl, false, Cmd::copyKeep },
        // Super stands for the control key: never the editor's.
        { "Super+Ctrl+C", Qt::Key_C, "c", ctrl | Qt::MetaModifier, false, std::nullopt },
        { "F2 uploads", Qt::Key_F2, "", Qt::NoModifier, false, Cmd::upload },
        { "Ctrl+F2 does nothing", Qt::Key_F2, "", ctrl, false, std::nullopt },
        { "Shift+F2 does nothing", Qt::Key_F2, "", Qt::ShiftModifier, false, std::nullopt },
        // The level-0 symbol of the key: Shift+= types "+" but is still the "=" key.
        { "Ctrl+Shift+= zooms in", Qt::Key_Plus, "=", shiftCtrl, false, Cmd::zoomIn },
        { "Ctrl+= zooms in", Qt::Key_Equal, "=", ctrl, false, Cmd::zoomIn },
        { "Ctrl+keypad + zooms in", Qt::Key_Plus, "+", ctrl | Qt::KeypadModifier, false, Cmd::zoomIn },
        { "Ctrl+Shift++ is not in the table", Qt::Key_Plus, "+", shiftCtrl, false, std::nullopt },
        { "Ctrl+- zooms out", Qt::Key_Minus, "-", ctrl, false, Cmd::zoomOut },
        { "Ctrl+Alt+S saves and closes", Qt::Key_S, "s", altCtrl, false, Cmd::saveAndClose },
        { "Ctrl+Shift+S is Save As", Qt::Key_S, "s", shiftCtrl, false, Cmd::saveAs },
        { "Ctrl+Alt+[ sends backward", Qt::Key_BracketLeft, "[", altCtrl, false, Cmd::sendBackward },
        { "Ctrl+[ opens the previous shot", Qt::Key_BracketLeft, "[", ctrl, false, Cmd::previousShot },
        { "Ctrl+Alt+I resizes", Qt::Key_I, "i", altCtrl, false, Cmd::resizeImage },
        { "Ctrl+W closes", Qt::Key_W, "w", ctrl, false, Cmd::close },
        { "a plain letter is the canvas's", Qt::Key_C, "c", Qt::NoModifier, false, std::nullopt },
        { "upper-case key text still matches", Qt::Key_C, "C", shiftCtrl, false, Cmd::copyKeep },
        // While text is edited, its own keys stay with it.
        { "text: Ctrl+C", Qt::Key_C, "c", ctrl, true, std::nullopt },
        { "text: Ctrl+V", Qt::Key_V, "v", ctrl, true, std::nullopt },
        { "text: Ctrl+X", Qt::Key_X, "x", ctrl, true, std::nullopt },
        { "text: Ctrl+A", Qt::Key_A, "a", ctrl, true, std::nullopt },
        { "text: Ctrl+Z", Qt::Key_Z, "z", ctrl, true, std::nullopt },
        { "text: Ctrl+Shift+Z", Qt::Key_Z, "z", shiftCtrl, true, std::nullopt },
        { "text: Ctrl+Shift+C still copies the image", Qt::Key_C, "c", shiftCtrl, true, Cmd::copyKeep },
        { "text: Ctrl+S still saves", Qt::Key_S, "s", ctrl, true, Cmd::save },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(
            EditorKeyTable::command(row.key, QString::fromLatin1(row.text), row.modifiers, row.textActive),
            row.expected);
    }
}

// The first command has tag 1 and the last has tag 39. A command added or moved in the enum shifts
// the tags after it, so the numbers in this test must move with it.
TEST(EditorMenuCommand, TagsAreCommandsPlusOne)
{
    EXPECT_EQ(EditorMenuCommands::fromTag(1), EditorMenuCommand::copyImage);
    EXPECT_EQ(EditorMenuCommands::fromTag(39), EditorMenuCommand::copyShareLink);
    EXPECT_EQ(EditorMenuCommands::fromTag(26), EditorMenuCommand::tool);
    // 0 and 40 lie just outside the two ends of the valid range, and a negative tag must give no
    // command either.
    for (const int tag : { 0, 40, -1 }) {
        SCOPED_TRACE(tag);
        EXPECT_FALSE(EditorMenuCommands::fromTag(tag));
    }
    // Opening a file or the clipboard's image has to work with no editor window open; copying an
    // image needs one.
    EXPECT_FALSE(EditorMenuCommands::needsEditor(EditorMenuCommand::openImage));
    EXPECT_FALSE(EditorMenuCommands::needsEditor(EditorMenuCommand::openClipboardImage));
    EXPECT_TRUE(EditorMenuCommands::needsEditor(EditorMenuCommand::copyImage));
    int standard = 0;
    // Each has_value() adds 0 or 1, so the sum counts the commands that map to a standard one. The
    // dereference relies on every tag from 1 to 39 being valid: an empty optional here would be
    // undefined behaviour.
    for (int tag = 1; tag <= 39; ++tag)
        standard += EditorMenuCommands::standardCommand(*EditorMenuCommands::fromTag(tag)).has_value();
    EXPECT_EQ(standard, 5);
}

// A preset limits the longest side and shrinks the other in proportion, never enlarging. For 2880
// × 1800 the web limit of 1600 gives 1800 × 1600 ÷ 2880 = 1000; 800 × 600 is under every limit and
// stays as it is.
TEST(ExportSizePreset, LabelsScaleTheLongestSideHalvesAwayFromZero)
{
    struct Row {
        const char* name;
        QSize size;
        QStringList labels;
    };
    const Row rows[] = {
        { "2880 × 1800", { 2880, 1800 },
            { "Original · 2880 × 1800 px", "Web · 1600 × 1000 px", "Chat (Slack, Discord) · 1280 × 800 px",
                "Email · 1000 × 625 px" } },
        { "small images stay", { 800, 600 },
            { "Original · 800 × 600 px", "Web · 800 × 600 px", "Chat (Slack, Discord) · 800 × 600 px",
                "Email · 800 × 600 px" } },
        // Never a side of 0 px.
        { "3000 × 1", { 3000, 1 },
            { "Original · 3000 × 1 px", "Web · 1600 × 1 px", "Chat (Slack, Discord) · 1280 × 1 px",
                "Email · 1000 × 1 px" } },
        // 1000 × 1600 ÷ 2001 = 799.6 → 800.
        { "tall", { 1000, 2001 },
            { "Original · 1000 × 2001 px", "Web · 800 × 1600 px", "Chat (Slack, Discord) · 640 × 1280 px",
                "Email · 500 × 1000 px" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The labels of a row stand in the order of the preset indexes: original, web, chat,
        // email. Reordering the presets would break every row.
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(ExportSizePresets::label(ExportSizePresets::fromIndex(index), row.size),
                row.labels.at(index));
    }
    // 1 × 1600 ÷ 3201 is just under 0.5 and would round to 0, so the short side is raised to 1.
    EXPECT_EQ(ExportSizePresets::scaledSize(ExportSizePreset::web, { 3201, 1 }), QSize(1600, 1));
    // 999 × 1000 ÷ 1999 = 499.7, which rounds up to 500; cutting off the fraction would give 499.
    EXPECT_EQ(ExportSizePresets::scaledSize(ExportSizePreset::email, { 1999, 999 }), QSize(1000, 500));
}

TEST(ExportSizePreset, StoredIndexOutOfRangeIsOriginalAndDpiKeepsThePrintedSize)
{
    // 0 is the original preset itself. 4 is the first index past the end, and it falls back to the
    // original just as 7 and -1 do.
    for (const long long index : { 7LL, -1LL, 0LL, 4LL }) {
        SCOPED_TRACE(index);
        EXPECT_EQ(ExportSizePresets::fromIndex(index), ExportSizePreset::original);
    }
    EXPECT_EQ(ExportSizePresets::fromIndex(3), ExportSizePreset::email);
    // 72 × scale 2 × 1600 ÷ 2880 = 80. The printed width stays the same: 2880 px at 144 dpi and
    // 1600 px at 80 dpi are both 20 inches.
    EXPECT_DOUBLE_EQ(ExportSizePresets::dpi(1600, 2880, 2), 80);
    EXPECT_DOUBLE_EQ(ExportSizePresets::dpi(2880, 2880, 2), 144);
    // Never below 72 dpi, and a zero width does not divide by zero.
    EXPECT_DOUBLE_EQ(ExportSizePresets::dpi(100, 2880, 1), 72);
    // The result matches an original width of 1 in place of 0: 72 × 10 ÷ 1 = 720.
    EXPECT_DOUBLE_EQ(ExportSizePresets::dpi(10, 0, 1), 720);
}

TEST(ExportFiles, TemporaryPNGsGoIntoNewPrivateFoldersUnderCleanNames)
{
    struct Row {
        const char* name;
        QString input;
        QString file;
    };
    // A slash in the name becomes a dash, so "../x" is one plain file name and cannot climb out of
    // its folder. An empty name gets a fixed one.
    const Row rows[] = {
        { "a slash", QStringLiteral("a/b"), QStringLiteral("a-b.png") },
        { "empty", QString(), QStringLiteral("Vantle.png") },
        { "dots stay inside the folder", QStringLiteral("../x"), QStringLiteral("..-x.png") },
    };
    // The folder and everything in it is deleted when this object goes out of scope, so the
    // written files must be read back inside the test.
    QTemporaryDir parent;
    const QRegularExpression folderName(QStringLiteral("^KivEditor-[0-9A-F]{8}$"));
    // A set drops duplicates: if two exports shared a folder, it would end up with fewer entries
    // than there are rows.
    QSet<QString> folders;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExportFiles::temporaryFileName(row.input), row.file);
        QImage image(30, 20, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, so it is filled before use.
        image.fill(Qt::red);
        auto shot = std::make_shared<Shot>(image, 2.0);
        // The result is empty on failure; otherwise it holds the path of the file and a shot that
        // refers to it. It must be checked before it is dereferenced below.
        const auto written = ExportFiles::writeTemporaryPNG(shot, row.input, parent.path());
        ASSERT_TRUE(written);
        const QFileInfo file(written->first);
        EXPECT_EQ(file.fileName(), row.file);
        EXPECT_TRUE(folderName.match(file.dir().dirName()).hasMatch()) << file.dir().dirName().toStdString();
        // Going up two levels from the file must reach the parent, so the new folder lies directly
        // in it and the file directly in that folder.
        EXPECT_EQ(QFileInfo(file.absolutePath()).absolutePath(), QFileInfo(parent.path()).absoluteFilePath());
        EXPECT_EQ(written->second->fileURL, written->first);
        folders.insert(file.absolutePath());
        QImageReader reader(written->first);
        // PNG stores the resolution as whole dots per metre. 144 dpi is 5669.3, which reads back
        // as 5669 or 143.99 dpi, hence the tolerance in the check below.
        const QImage read = reader.read();
        EXPECT_EQ(read.size(), QSize(30, 20));
        // 72 × scale 2 = 144 dpi.
        EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, 144, 0.1);
        // The privacy comes from the folder: neither the group nor others may have the read bit on
        // it. The file's own permissions are not looked at.
        EXPECT_EQ(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
            QFile::Permissions());
    }
    EXPECT_EQ(folders.size(), 3) << "every export gets a folder of its own";
}

TEST(EditorWindowGeometry, ContentSizeAndCentring)
{
    // The visible area starts at y = 25, so its centre is (720, 462.5). Centring that ignored the
    // offset would place the window 25 too high.
    const QRectF visible(0, 25, 1440, 875);
    struct Row {
        const char* name;
        QSizeF shot;
        QSizeF expected;
    };
    // The margins add 360 to the width and 224 to the height: 800 × 500 becomes 1160 × 724. The
    // result is held between 900 × 600 and 90 % of the visible area, here 1296 × 787.5.
    const Row rows[] = {
        { "a small shot gets the smallest window", { 100, 80 }, { 900, 600 } },
        { "a large shot stays within 90 % of the screen", { 3000, 2000 }, { 1296, 787.5 } },
        { "a middle shot gets margins", { 800, 500 }, { 1160, 724 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EditorWindowController::contentSize(row.shot, visible), row.expected);
    }
    // (720 − 450.5, 462.5 − 300.5) rounded half away from zero.
    EXPECT_EQ(EditorWindowController::centredOrigin(visible, { 901, 601 }), QPointF(270, 162));
}

TEST(RenderSnapshot, CopyAndDragCropToTheIntegralRegionSaveAndUploadNever)
{
    // The image is wider than 256 px, so red alone cannot hold x. Blue takes the overflow: x = 260
    // is stored as red 4 and blue 1, which keeps each pixel's colour unique.
    QImage base(300, 200, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    // Every pixel tells where it came from.
    for (int y = 0; y < base.height(); ++y)
        for (int x = 0; x < base.width(); ++x)
            base.setPixel(x, y, qRgb(x % 256, y % 256, x / 256));
    struct Row {
        const char* name;
        std::optional<QRectF> region;
        QRect expected;
    };
    // Edges move outward, not the size: 10.3 + 100.4 = 110.7 goes out to 111, and 111 − 10 gives a
    // width of 101. Likewise 5.5 + 50.6 = 56.1 goes to 57, so the height is 52. A region with
    // nothing usable left gives the full image.
    const Row rows[] = {
        { "no region", std::nullopt, QRect(0, 0, 300, 200) },
        { "outward to whole pixels", QRectF(10.3, 5.5, 100.4, 50.6), QRect(10, 5, 101, 52) },
        { "one pixel wide is no crop", QRectF(20, 0, 1, 200), QRect(0, 0, 300, 200) },
        { "sticking out is clipped", QRectF(250, 150, 100, 100), QRect(250, 150, 50, 50) },
        { "wholly outside is no crop", QRectF(400, 400, 50, 50), QRect(0, 0, 300, 200) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderSnapshot snapshot;
        snapshot.base = base;
        snapshot.region = row.region;
        const QImage copy = snapshot.render(ExportPurpose::copy);
        EXPECT_EQ(copy.size(), row.expected.size());
        // The size alone would not show a crop taken from the wrong place; the corner pixel
        // reveals its origin.
        EXPECT_EQ(copy.pixel(0, 0), base.pixel(row.expected.topLeft()));
        EXPECT_EQ(snapshot.render(ExportPurpose::drag).size(), row.expected.size());
        // Saving and uploading ignore the region, so these sizes stay the full 300 × 200 in every
        // row.
        EXPECT_EQ(snapshot.render(ExportPurpose::save).size(), base.size());
        EXPECT_EQ(snapshot.render(ExportPurpose::upload).size(), base.size());
    }
}

// The history's text index reads a marked-up shot under its arrows and boxes (the words beneath
// them stay readable) but never under its redactions.
TEST(RenderSnapshot, TheIndexReadsTheShotUnderItsMarksButNotUnderItsRedactions)
{
    QImage base(200, 100, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    for (int y = 40; y < 60; ++y)
        for (int x = 10; x < 90; ++x)
            base.setPixel(x, y, qRgb(20, 20, 30)); // the words
    // The arrow runs along y = 50 through the middle of the dark block, so the point (50, 50) lies
    // on both. It ends at x = 100, short of the marks on the right.
    Annotation arrow(AnnotationKind::arrow);
    arrow.points = { QPointF(0, 50), QPointF(100, 50) };
    arrow.color = RGBA { 1, 0, 0, 1 };
    arrow.width = 12;
    Annotation box(AnnotationKind::rect);
    box.rect = QRectF(5, 35, 90, 30);
    box.color = RGBA { 1, 0, 0, 1 };
    // This mark and the filled box below cover the same area, x from 120 to 180, and both contain
    // the point (140, 50) that is checked in the loop.
    Annotation solid(AnnotationKind::solid);
    solid.rect = QRectF(120, 20, 60, 60);
    solid.color = RGBA { 0, 0, 0, 1 };
    Annotation filled(AnnotationKind::rect);
    filled.rect = QRectF(120, 20, 60, 60);
    // The fill is what sets this box apart from the outlined one above: it hides what is beneath
    // it, so the index must keep it like a redaction.
    filled.fill = 1;
    struct Row {
        const char* name;
        QList<Annotation> annotations;
        std::optional<QRectF> region;
        // None: the render itself is what the index reads.
        bool separate;
    };
    const Row rows[] = {
        { "an arrow and a box over the words", { arrow, box }, std::nullopt, true },
        { "an arrow and a redaction", { arrow, solid }, std::nullopt, true },
        { "an arrow and a filled box", { arrow, filled }, std::nullopt, true },
        { "cut to a region for a copy", { arrow, solid }, QRectF(0, 0, 150, 100), true },
        { "a redaction alone", { solid }, std::nullopt, false },
        { "no marks", {}, std::nullopt, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RenderSnapshot snapshot;
        snapshot.base = base;
        snapshot.annotations = row.annotations;
        // The region in the rows starts at (0, 0) and is 150 px wide, so the two points checked
        // below have the same coordinates in the cropped image as in the base.
        snapshot.region = row.region;
        const QImage rendered = snapshot.render(ExportPurpose::copy);
        const QImage index = snapshot.makeShot(rendered)->indexImage;
        // A null index image means that the render itself serves as the index. That is the case
        // when there is no mark that the index would have to look under.
        ASSERT_EQ(!index.isNull(), row.separate);
        if (index.isNull())
            continue;
        // The checks below read the same coordinates in both images, which makes sense only when
        // the sizes agree. A wrong size therefore ends the test here.
        ASSERT_EQ(index.size(), rendered.size());
        EXPECT_NE(rendered.pixel(50, 50), base.pixel(50, 50)) << "the render is marked";
        EXPECT_EQ(index.pixel(50, 50), base.pixel(50, 50)) << "the words under the arrow";
        // In the row without a mark on the right, both images show the plain white base here, so
        // the comparison holds there too.
        EXPECT_EQ(index.pixel(140, 50), rendered.pixel(140, 50)) << "a redaction stays";
    }
}

TEST(RenderSnapshot, TheFilterSeesAFreshShotOfTheBaseAndExportsKeepTheEditorsId)
{
    QImage base(40, 30, QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::blue);
    auto editorShot = std::make_shared<Shot>(base, 2.0);
    editorShot->preferredName = QStringLiteral("Report");
    RenderSnapshot snapshot;
    snapshot.base = base;
    snapshot.scale = 2;
    snapshot.shotRef = editorShot;
    snapshot.preferredName = editorShot->preferredName;
    snapshot.fileURL = QStringLiteral("/pics/a.png");
    // Holding the shots here keeps them alive after render() returns, so that they can be examined
    // below.
    QList<ShotPtr> seen;
    snapshot.filter = [&](const QImage& image, ExportPurpose, const ShotPtr& shot) {
        seen << shot;
        // Without an aspect ratio mode, scaled() stretches to exactly 10 × 10, a size that can
        // come only from the filter.
        return image.scaled(10, 10);
    };
    const QImage rendered = snapshot.render(ExportPurpose::save);
    EXPECT_EQ(rendered.size(), QSize(10, 10)) << "the filter's image is the result";
    // One render calls the filter exactly once. The assertion also guards the first() calls that
    // follow, which need a non-empty list.
    ASSERT_EQ(seen.size(), 1);
    // The filter's shot has an id of its own and no name, and holds the base at its full 40 × 30,
    // so a filter cannot mistake it for the editor's shot.
    EXPECT_NE(seen.first()->id, editorShot->id);
    EXPECT_FALSE(seen.first()->preferredName);
    EXPECT_EQ(seen.first()->image.size(), QSize(40, 30));
    // The exported shot takes the editor's id again, along with the name and path set in the
    // snapshot.
    const ShotPtr exported = snapshot.makeShot(rendered);
    EXPECT_EQ(exported->id, editorShot->id);
    EXPECT_EQ(exported->preferredName, QStringLiteral("Report"));
    EXPECT_EQ(exported->fileURL, QStringLiteral("/pics/a.png"));
    // A path passed to makeShot() wins over the snapshot's own fileURL, which is used only when
    // none is given.
    EXPECT_EQ(
        snapshot.makeShot(rendered, QStringLiteral("/tmp/x.png"))->fileURL, QStringLiteral("/tmp/x.png"));
}
