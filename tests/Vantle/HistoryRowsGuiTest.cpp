// One capture, one history row, whatever road the shot takes through the editor: reopened from the
// history and delivered again, or restored from a draft after a crash. Each road once added a
// second row with a new id, no application or window and the wrong date, and a save made later
// was named after the time of the save.
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/History/HistoryStore.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/HubWiring.h"
#include "Vantle/ShellServices.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace HistoryRowsGuiTestLocal {

class HistoryRowsGuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings& settings = AppSettings::shared();
        settings.setCloseAfterExport(true);
        settings.setAskNameOnSave(false);
        delegate = std::make_unique<AppDelegate>(services);
        HubWiring::wireHub(Kiv::shared(), *delegate);
        // A capture of a minute and a half ago, from a known window.
        captured = QDateTime::currentDateTime().addSecs(-90);
        captured.setTime(QTime(captured.time().hour(), captured.time().minute(), captured.time().second()));
        ShotContext context;
        context.appName = QStringLiteral("Mail");
        context.windowTitle = QStringLiteral("Inbox — Mail");
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        shot = std::make_shared<Shot>(image, 1.0, captured, context);
    }

    void TearDown() override
    {
        for (EditorWindowController* editor : EditorWindowController::openEditors()) {
            editor->window()->closeDecided = true;
            editor->window()->close();
        }
        EditorWindowController::finishClosingJobs();
        TestSupport::drainMainQueue();
        EditorDrafts::shared().runPrompt = {};
        VantleTest::dismissToast();
    }

    // The history's rows once every write has landed.
    static QList<HistoryEntry> rows()
    {
        HistoryStore::shared().flush();
        TestSupport::drainMainQueue();
        return HistoryStore::shared().recent();
    }

    // The row is the capture's: its id, application, window and date.
    void expectTheCapturesRow(const HistoryEntry& row) const
    {
        EXPECT_EQ(row.id, UuidText::text(shot->id));
        EXPECT_EQ(row.appName, QStringLiteral("Mail"));
        EXPECT_EQ(row.windowTitle, QStringLiteral("Inbox — Mail"));
        EXPECT_EQ(row.date.toSecsSinceEpoch(), captured.toSecsSinceEpoch());
    }

    static EditorWindowController* onlyEditor()
    {
        TestSupport::waitUntil([] { return EditorWindowController::openEditors().size() == 1; });
        const QList<EditorWindowController*> editors = EditorWindowController::openEditors();
        return editors.size() == 1 ? editors.first() : nullptr;
    }

    static void annotate(EditorWindowController& editor)
    {
        Annotation box(AnnotationKind::rect);
        box.rect = QRectF(40, 30, 120, 80);
        editor.editorDocument()->add(box);
    }

    // Copies with Ctrl+C's road; the editor closes once the image is on the clipboard.
    static bool copyAndClose(EditorWindowController& editor)
    {
        editor.copyImage(false, true, false);
        return TestSupport::waitUntil(
            [] { return EditorWindowController::openEditors().isEmpty(); }, std::chrono::seconds(10));
    }

    VantleTest::HubSnapshot snapshot;
    ShellServices services = ShellServices::standard();
    std::unique_ptr<AppDelegate> delegate;
    QDateTime captured;
    ShotPtr shot;
};

} // namespace HistoryRowsGuiTestLocal

using HistoryRowsGuiTestLocal::HistoryRowsGuiTest;

TEST_F(HistoryRowsGuiTest, AShotReopenedFromTheHistoryAndSavedUpdatesItsOwnRowAndIsNamedByItsCapture)
{
    HistoryStore::shared().record(shot);
    Kiv::shared().openEditor(shot);
    EditorWindowController* editor = onlyEditor();
    ASSERT_TRUE(editor);
    annotate(*editor);
    ASSERT_TRUE(copyAndClose(*editor));
    QList<HistoryEntry> kept = rows();
    ASSERT_EQ(kept.size(), 1);
    ASSERT_TRUE(kept.first().isPrivateCopy);

    ASSERT_TRUE(HistoryStore::shared().open(kept.first()));
    editor = onlyEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->editorDocument()->shot()->id, shot->id);
    EXPECT_FALSE(editor->editorDocument()->shot()->fileURL)
        << "the history's private copy is not the shot's file";
    ASSERT_TRUE(HistoryStore::shared().open(kept.first()));
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1) << "the same shot comes forward";

    std::optional<QString> saved;
    bool done = false;
    editor->save([&](std::optional<QString> file) {
        saved = file;
        done = true;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }, std::chrono::seconds(10)));
    ASSERT_TRUE(saved);
    // Saved a minute and a half after the capture, named after the capture.
    EXPECT_EQ(QFileInfo(*saved).fileName(),
        QStringLiteral("Shot %1.png").arg(captured.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"))));

    kept = rows();
    ASSERT_EQ(kept.size(), 1) << "one capture, one row";
    expectTheCapturesRow(kept.first());
    EXPECT_EQ(kept.first().fileURL, saved);

    // Opened again from its saved file's row and delivered again: still the one row.
    ASSERT_TRUE(HistoryStore::shared().open(kept.first()));
    editor = onlyEditor();
    ASSERT_TRUE(editor);
    annotate(*editor);
    ASSERT_TRUE(copyAndClose(*editor));
    kept = rows();
    ASSERT_EQ(kept.size(), 1);
    expectTheCapturesRow(kept.first());
}

TEST_F(HistoryRowsGuiTest, ADraftRestoredEitherWayRecordsTheOneRowOfItsCapture)
{
    struct Row {
        const char* answer;
        bool restore;
    };
    for (const Row& row : { Row { "Keep in History", false }, Row { "Restore", true } }) {
        SCOPED_TRACE(row.answer);
        HistoryStore::shared().clearHistory();
        shot = std::make_shared<Shot>(shot->image, 1.0, captured, shot->context);
        // A thumbnail-mode capture is in the history before its card shows.
        HistoryStore::shared().record(shot);
        // Annotated in the editor, then the program was killed: its draft is all that is left.
        const EditorDocumentPtr document = EditorDocument::create(shot);
        Annotation arrow(AnnotationKind::arrow);
        arrow.points = { QPointF(20, 20), QPointF(200, 150) };
        document->add(arrow);
        const std::optional<QString> folder = EditorDrafts::shared().draftsFolder();
        ASSERT_TRUE(folder);
        QDir().mkpath(*folder);
        ASSERT_FALSE(EditorDocument::writePackage(document->makeSaveSnapshot(),
            *folder + QLatin1Char('/') + UuidText::text(shot->id) + QStringLiteral(".vantle")));

        EditorDrafts::shared().runPrompt = [&](QMessageBox&) { return row.restore; };
        EditorDrafts::shared().offerRestore();
        if (row.restore) {
            EditorWindowController* editor = onlyEditor();
            ASSERT_TRUE(editor);
            ASSERT_TRUE(copyAndClose(*editor));
        }
        const QList<HistoryEntry> kept = rows();
        ASSERT_EQ(kept.size(), 1) << "one capture, one row";
        expectTheCapturesRow(kept.first());
    }
}
