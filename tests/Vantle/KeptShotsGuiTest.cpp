// A shot sent on a road this build does not have yet (the thumbnail, the uploader) is
// kept in the history and the user is told where it is; it once vanished without a word.
#include "Vantle/KeptShots.h"

#include "KivKit/Kiv.h"
#include "KivKit/UI/KivButton.h"
#include "TestSupport.h"
#include "Vantle/AfterCaptureAction.h"
#include "Vantle/AppDelegate.h"
#include "Vantle/HubWiring.h"
#include "Vantle/ShellServices.h"
#include "tests/Vantle/support/VantleTestSupport.h"

#include <gtest/gtest.h>

// Sends a capture through AfterCaptureAction with fake history and file-reveal services, then
// checks the recorded shot, the toast's text and the path its button reveals. The fakes write to
// lists that are cleared for each row, so rows stay independent.
TEST(KeptShotsGuiTest, CapturesWithoutTheirRoadAreKeptAndSaidWhere)
{
    // Declared first so that it is destroyed last, after the delegate and services the hub is
    // wired to.
    VantleTest::HubSnapshot snapshot;
    ShellServices services;
    QList<ShotPtr> recorded;
    QStringList revealed;
    // Nothing is filled in for uploading, so the upload row has no road to take.
    services.recordHistory = [&](const ShotPtr& shot) { recorded << shot; };
    services.historyCopyFile = [](const ShotPtr&) { return QStringLiteral("/data/Recent/ID.png"); };
    services.revealFile = [&](const QString& file) {
        revealed << file;
        return true;
    };
    AppDelegate delegate(services);
    HubWiring::wireHub(Kiv::shared(), delegate);

    struct Row {
        const char* name;
        std::function<void(const ShotPtr&)> send;
        QString title;
    };
    const Row rows[] = {
        { "upload", [&](const ShotPtr& shot) { AfterCaptureAction(services).run(shot, ThenAction::upload); },
            QStringLiteral("Uploads are not available: kept in History") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A toast left from an earlier row would otherwise satisfy the checks below.
        VantleTest::dismissToast();
        recorded.clear();
        revealed.clear();
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const auto shot = std::make_shared<Shot>(image, 1.0, QDateTime::currentDateTime());
        row.send(shot);
        // Shared pointers compare by address: this needs the very same Shot, recorded exactly
        // once.
        EXPECT_EQ(recorded, QList<ShotPtr> { shot }) << "the shot is in the history";
        const auto shown = VantleTest::currentToast();
        // Fatal, because the lines below dereference the toast.
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title, row.title);
        EXPECT_EQ(shown->subtitle, QStringLiteral("/data/Recent/ID.png"));
        EXPECT_EQ(shown->actionTitle, QStringLiteral("Show"));
        VantleTest::currentToastView()->primaryButton()->click();
        // Lets work the click put on the main queue run before the list is read.
        TestSupport::drainMainQueue();
        EXPECT_EQ(revealed, QStringList { QStringLiteral("/data/Recent/ID.png") });
    }
    VantleTest::dismissToast();
}
