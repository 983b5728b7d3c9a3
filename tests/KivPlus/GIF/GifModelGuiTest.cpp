// The before/after GIF of a real editor: where the before image comes from, the stored settings,
// the file's name, and the save into the save folder with its messages, never over another file.
#include "KivPlus/GIF/GifModel.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace GifModelGuiTestLocal {

// Drives GifModel against editor windows and checks which before image it picks, what it stores,
// how it names the file and what a save leaves on disk. The fixture points the shared save folder
// into a temporary directory and replaces the shared toast callback, so the outcome of a save
// shows up in a list. Saving is asynchronous: the tests start it, wait for a toast, then look at
// the toast, the revealed path and the file. Language, save folder and toast callback belong to
// the whole process, so they are set again before each test.
struct Toast {
    QString title;
    std::optional<QString> subtitle;
    KivMood mood;
};

class GifModelGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Lang::shared().setCurrent(AppLanguage::en);
        // Nothing in the fixture creates this folder, yet the saved file is later read from it.
        AppSettings::shared().setSaveFolderPath(folder.filePath(QStringLiteral("Shots")));
        Kiv::shared().toast = [this](const QString& title, std::optional<QString> subtitle, KivMood mood) {
            toasts.push_back({ title, std::move(subtitle), mood });
        };
    }
    void TearDown() override
    {
        // The callback holds the fixture's address, so it has to go before the fixture does; a
        // later toast would otherwise write into a destroyed list.
        Kiv::shared().toast = {};
        PlusEditors::closeAll();
    }

    // Saves and waits for the outcome; true when onDone ran.
    bool saved(GifModel& model)
    {
        bool done = false;
        model.save([&done] { done = true; });
        // The model has to report busy as soon as save returns, before the wait below begins.
        EXPECT_TRUE(model.busy());
        // The list must be empty on entry: an old toast would end this wait at once, before the
        // new save has finished.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !toasts.empty(); }, std::chrono::seconds(20)));
        EXPECT_FALSE(model.busy());
        // Only the toast is waited for, so onDone must have run by the time the toast is seen.
        return done;
    }

    // Deleted with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir folder;
    PlusFixtures::PrivateSettings settings;
    std::vector<Toast> toasts;
    // Filled only by tests that install a reveal hook; stays empty if the hook is not called.
    std::vector<QString> revealed;
};

} // namespace GifModelGuiTestLocal

using namespace GifModelGuiTestLocal;

// The annotations go in before the model is built. In the last row a real layer follows the lost
// one, and the model still falls back to the bare shot instead of moving on to the next layer.
TEST_F(GifModelGuiTest, BeforeImageSource)
{
    const QImage layer = PlusFixtures::solid(30, 20, Qt::green);
    struct Row {
        const char* name;
        int layers; // pasted layers with their pictures
        bool firstMissing; // an image annotation without its picture comes first
        const char* source;
        QSize size;
    };
    const Row rows[] = {
        { "no layer: the bare shot", 0, false, "The shot without annotations", { 400, 300 } },
        { "a pasted layer at its own size", 1, false, "The pasted layer", { 30, 20 } },
        { "two layers: the first", 2, false, "The pasted layer", { 30, 20 } },
        { "the first layer lost its picture", 1, true, "The shot without annotations", { 400, 300 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EditorWindowController* editor = PlusEditors::open(400, 300, 1, QColor(200, 0, 0));
        const EditorDocumentPtr document = editor->editorDocument();
        if (row.firstMissing) {
            Annotation lost(AnnotationKind::image);
            // A fresh id with no picture behind it, so the annotation points at an image that
            // cannot be found.
            lost.imageID = QUuid::createUuid();
            lost.rect = QRectF(0, 0, 10, 10);
            document->add(lost);
        }
        // The first layer is 30 × 20 and a later one 50 × 50, so the size alone tells which was
        // picked.
        for (int i = 0; i < row.layers; ++i)
            document->pasteImage(i == 0 ? layer : PlusFixtures::solid(50, 50, Qt::blue));
        GifModel model(*editor, *settings.defaults);
        EXPECT_EQ(model.beforeName(), QString::fromUtf8(row.source));
        EXPECT_EQ(model.before().size(), row.size);
        // The after image keeps the size of the shot, however small the before image is.
        EXPECT_EQ(model.after().size(), QSize(400, 300));
        if (row.layers == 0 && !row.firstMissing) {
            EXPECT_EQ(model.before().pixelColor(5, 5), QColor(200, 0, 0));
        }
        PlusEditors::closeAll();
    }
}

// The hold is kept between 0.5 and 3 seconds: 0.2 reads as 0.5 and 7 as 3. A stored 0 is not
// raised to 0.5 but counts as unset and gives 1.2. A style name that matches nothing, such as
// "dissolve", reads as wipe.
TEST_F(GifModelGuiTest, StoredSettings)
{
    struct Row {
        const char* name;
        QVariant hold;
        QVariant style;
        double readHold;
        GifStyle readStyle;
    };
    const Row rows[] = {
        { "nothing stored", {}, {}, 1.2, GifStyle::wipe },
        { "0 reads as the default", 0.0, QStringLiteral("fade"), 1.2, GifStyle::fade },
        { "too short", 0.2, QStringLiteral("cut"), 0.5, GifStyle::cut },
        { "too long", 7.0, QStringLiteral("Wipe"), 3, GifStyle::wipe },
        { "in range", 2.3, QStringLiteral("dissolve"), 2.3, GifStyle::wipe },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A store for each row, so a value from an earlier row cannot pass for a stored one.
        PlusFixtures::PrivateSettings own;
        // An invalid variant means the key is never written, which is how the first row tests a
        // missing setting.
        if (row.hold.isValid())
            own.defaults->setObject(GifModel::holdKey, row.hold);
        if (row.style.isValid())
            own.defaults->setObject(GifModel::styleKey, row.style);
        EXPECT_DOUBLE_EQ(GifModel::storedHold(*own.defaults), row.readHold);
        EXPECT_EQ(GifModel::storedStyle(*own.defaults), row.readStyle);
    }
    EditorWindowController* editor = PlusEditors::open(100, 80);
    GifModel model(*editor, *settings.defaults);
    model.setStyle(GifStyle::fade);
    model.setHold(2.5);
    EXPECT_EQ(settings.defaults->stringValue(GifModel::styleKey), QStringLiteral("fade"));
    EXPECT_EQ(settings.defaults->realValue(GifModel::holdKey), 2.5);
}

// Each forbidden character becomes its own hyphen and runs are not merged: the eight after "b "
// give eight hyphens. The suffix follows the current language, and an empty title keeps the space
// before it.
TEST_F(GifModelGuiTest, FileNames)
{
    struct Row {
        const char* title;
        AppLanguage language;
        const char* file;
    };
    const Row rows[] = {
        { "Login page", AppLanguage::en, "Login page before-after.gif" },
        { "Login page", AppLanguage::vi, "Login page truoc-sau.gif" },
        { "Q3: plan/notes", AppLanguage::en, "Q3- plan-notes before-after.gif" },
        { "a//b \\?%*|\"<>", AppLanguage::en, "a--b -------- before-after.gif" },
        { "", AppLanguage::en, " before-after.gif" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        Lang::shared().setCurrent(row.language);
        EXPECT_EQ(GifModel::fileName(QString::fromUtf8(row.title)), QString::fromUtf8(row.file));
    }
    // TearDown does not touch the language, so the last row must not leave its own behind.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST_F(GifModelGuiTest, SaveWritesANewFileRevealsAndCloses)
{
    EditorWindowController* editor = PlusEditors::open(2400, 1500, 2, QColor(20, 90, 200));
    // The file name is built from the window title, so the title is set before saving.
    editor->window()->setWindowTitle(QStringLiteral("Q3: plan/notes"));
    GifModel model(*editor, *settings.defaults);
    model.reveal = [this](const QString& path) {
        revealed.push_back(path);
        return true;
    };
    const QString folderPath = folder.filePath(QStringLiteral("Shots"));
    const QString first = QDir(folderPath).filePath(QStringLiteral("Q3- plan-notes before-after.gif"));
    EXPECT_TRUE(saved(model));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, QStringLiteral("GIF saved"));
    EXPECT_EQ(toasts[0].subtitle, QStringLiteral("Q3- plan-notes before-after.gif"));
    EXPECT_EQ(toasts[0].mood, KivMood::saved);
    EXPECT_EQ(revealed, std::vector<QString> { first });
    const QByteArray gif = TestSupport::readFile(first);
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    // 1200 × 750 in the screen descriptor (little-endian).
    EXPECT_EQ(static_cast<unsigned char>(gif[6]) | static_cast<unsigned char>(gif[7]) << 8, 1200);
    // Low byte first: 750 is 2 × 256 + 238, so byte 8 is 238 and byte 9 is 2. The cast keeps 238
    // from turning negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(gif[8]) | static_cast<unsigned char>(gif[9]) << 8, 750);

    // Saving again never replaces the first file.
    toasts.clear();
    // A different style helps an overwrite show up in the byte comparison below.
    model.setStyle(GifStyle::cut);
    EXPECT_TRUE(saved(model));
    // The counter goes before the extension, so the copy is still a .gif file.
    EXPECT_EQ(toasts[0].subtitle, QStringLiteral("Q3- plan-notes before-after 2.gif"));
    EXPECT_EQ(TestSupport::readFile(first), gif);
}

TEST_F(GifModelGuiTest, FailedSaveLeavesNothingAndKeepsTheWindow)
{
    // The save folder's place is taken by a plain file: nothing can be written there.
    const QString blocked = folder.filePath(QStringLiteral("blocked"));
    TestSupport::writeFile(blocked, "not a folder");
    AppSettings::shared().setSaveFolderPath(blocked);
    EditorWindowController* editor = PlusEditors::open(300, 200);
    GifModel model(*editor, *settings.defaults);
    model.reveal = [this](const QString& path) {
        revealed.push_back(path);
        return true;
    };
    EXPECT_FALSE(saved(model)) << "onDone runs only after a success";
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, QStringLiteral("Could not create the GIF"));
    EXPECT_FALSE(toasts[0].subtitle);
    EXPECT_EQ(toasts[0].mood, KivMood::error);
    EXPECT_TRUE(revealed.empty());
    // The blocking file is the only entry allowed, so a temporary file left beside it would fail
    // here.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList { "blocked" })
        << "no partial file";
}

// The model is destroyed while its save is under way; the toast and onDone must arrive all the
// same. The shared helper is no use here, because it asks the model for busy after the wait.
TEST_F(GifModelGuiTest, SaveOutlivesTheModel)
{
    EditorWindowController* editor = PlusEditors::open(300, 200);
    auto model = std::make_unique<GifModel>(*editor, *settings.defaults);
    // With no hook to call, the save still has to end in success.
    model->reveal = {};
    bool done = false;
    model->save([&done] { done = true; });
    model.reset();
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !toasts.empty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(toasts[0].title, QStringLiteral("GIF saved"));
    EXPECT_TRUE(done);
}

TEST_F(GifModelGuiTest, ChoosingABeforeFile)
{
    EditorWindowController* editor = PlusEditors::open(300, 200);
    GifModel model(*editor, *settings.defaults);
    const QString png = folder.filePath(QStringLiteral("shot-old.png"));
    ASSERT_TRUE(PlusFixtures::solid(40, 30, Qt::yellow).save(png));
    const QString junk = folder.filePath(QStringLiteral("junk.png"));
    TestSupport::writeFile(junk, "not an image");
    // Tried while the default source is in place, so the next check shows that a refused file
    // changes nothing. The name ends in .png, so it is the content that gets it refused.
    EXPECT_FALSE(model.useBeforeFile(junk));
    EXPECT_EQ(model.beforeName(), QStringLiteral("The shot without annotations"));
    EXPECT_TRUE(model.useBeforeFile(png));
    EXPECT_EQ(model.beforeName(), QStringLiteral("shot-old.png"));
    EXPECT_EQ(model.before().size(), QSize(40, 30));
}
