#include "KivEditor/EditorDrafts.h"

#include "KivKit/Kiv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>

namespace {

struct RestoredWindow : EditorDraftWindow {
    EditorDocumentPtr document;
    EditorDocumentPtr editorDocument() const override { return document; }
    int modelTick() const override { return 0; }
    std::optional<int> deliveredTick() const override { return std::nullopt; }
};

} // namespace

// A process killed outright leaves its draft behind; the next launch restores it whole.
TEST(EditorDraftsCrash, KilledChildsDraftIsRestored)
{
    QTemporaryDir data;
    QProcess child;
    child.start(QStringLiteral(DRAFT_CRASH_CHILD), { data.path() });
    ASSERT_TRUE(child.waitForStarted(5000));
    // The line may come in several pieces through the pipe.
    while (!child.canReadLine())
        ASSERT_TRUE(child.waitForReadyRead(10000));
    const QByteArray line = child.readLine();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    QList<Annotation> written;
    for (const QJsonValue& item : QJsonDocument::fromJson(line).array())
        written.append(*Annotation::fromJson(item));
    ASSERT_EQ(written.size(), 15);

    EditorDrafts drafts([&] { return std::optional(data.path()); });
    const QStringList left = drafts.pendingDrafts();
    ASSERT_EQ(left.size(), 1);
    EditorDocumentPtr restored;
    // As the editor does: the restored document opens in a window, whose draft takes over.
    RestoredWindow window;
    drafts.present = [&](const EditorDocumentPtr& document) {
        restored = document;
        window.document = document;
    };
    drafts.openEditors = [&] {
        return window.document ? QList<EditorDraftWindow*> { &window } : QList<EditorDraftWindow*> {};
    };
    drafts.runPrompt = [](QMessageBox& box) {
        EXPECT_EQ(box.text(), QStringLiteral("Restore the shot you were editing?"));
        return true;
    };
    drafts.offerRestore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->annotations(), written);
    EXPECT_EQ(restored->base().size(), QSize(60, 40));
    EXPECT_EQ(restored->shot()->scale, 2);
    drafts.flush();
    // The restored shot keeps its id, and with it its draft's name: the window's draft replaces the old
    // one in place, and holds the work.
    EXPECT_EQ(drafts.pendingDrafts(), QStringList { *drafts.draftURL(&window) }) << "the old draft stayed";
    auto reread = EditorDocument::readPackage(drafts.pendingDrafts().value(0));
    ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(reread));
    EXPECT_EQ(std::get<EditorDocumentPtr>(reread)->annotations(), written);
}

// A kill in the middle of a draft write leaves the draft written before it, nothing that passes for
// a second draft, and nothing hidden that the next start keeps.
TEST(EditorDraftsCrash, AKillDuringAWriteLeavesOneDraft)
{
    std::mt19937 random(7);
    bool killedMidWrite = false;
    for (int attempt = 0; attempt < 12 && !killedMidWrite; ++attempt) {
        SCOPED_TRACE(attempt);
        QTemporaryDir data;
        QProcess child;
        child.start(QStringLiteral(DRAFT_CRASH_CHILD), { data.path(), QStringLiteral("rewrite") });
        ASSERT_TRUE(child.waitForStarted(5000));
        while (!child.canReadLine())
            ASSERT_TRUE(child.waitForReadyRead(60000));
        // Somewhere in the rewrites that follow the first draft.
        QThread::msleep(50 + random() % 600);
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(5000));

        const QString folder = data.filePath(QStringLiteral("Drafts"));
        killedMidWrite = !QDir(folder)
                              .entryList({ QStringLiteral(".vantle-staging-*") },
                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                              .isEmpty();
        EditorDrafts drafts([&] { return std::optional(data.path()); });
        ASSERT_EQ(drafts.pendingDrafts().size(), 1);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1)
            << "something besides the draft stayed";
        int prompts = 0;
        drafts.runPrompt = [&](QMessageBox& box) {
            ++prompts;
            EXPECT_EQ(box.text(), QStringLiteral("Restore the shot you were editing?"));
            return false;
        };
        QList<ShotPtr> kept;
        Kiv::shared().recordHistory = [&](const ShotPtr& shot) { kept.append(shot); };
        drafts.offerRestore();
        Kiv::shared().recordHistory = {};
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(kept.size(), 1) << "the draft did not read";
        EXPECT_FALSE(QFileInfo::exists(data.filePath(QStringLiteral("Unreadable Drafts"))));
    }
    EXPECT_TRUE(killedMidWrite) << "no kill landed in the middle of a write";
}
