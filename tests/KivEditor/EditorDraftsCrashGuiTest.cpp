#include "KivEditor/EditorDrafts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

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
    ASSERT_EQ(drafts.pendingDrafts().size(), 1);
    EditorDocumentPtr restored;
    drafts.present = [&](const EditorDocumentPtr& document) { restored = document; };
    drafts.runPrompt = [](QMessageBox& box) {
        EXPECT_EQ(box.text(), QStringLiteral("Restore the shot you were editing?"));
        return true;
    };
    drafts.offerRestore();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->annotations(), written);
    EXPECT_EQ(restored->base().size(), QSize(60, 40));
    EXPECT_EQ(restored->shot()->scale, 2);
    EXPECT_TRUE(drafts.pendingDrafts().isEmpty());
}
