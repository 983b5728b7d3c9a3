// The Saved toast's Rename under a real X server: the toast's time runs out while the rename
// prompt is open. The closure that opened the prompt, and the shot it holds, must outlive the
// toast, and the history must name the renamed file.
#include "Vantle/HubWiring.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivKit/UI/ToastView.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Saving/RenamePrompt.h"
#include "ManualClock.h"
#include "Platform/Numbers.h"
#include "TestSupport.h"
#include "Vantle/ShellServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(HubWiringX11Test, RenameFromASavedToastThatClosesWhileThePromptIsOpen)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Shot 1.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(file));

    ManualClock clock;
    ToastCenter toasts(clock);
    ShellServices services = ShellServices::standard();
    services.toasts = &toasts;

    // Only the toast holds the shot: the capture that made it is long gone.
    std::weak_ptr<Shot> watch;
    {
        auto shot = std::make_shared<Shot>(
            image, 1.0, QDateTime::currentDateTime(), ShotContext {}, std::nullopt, file);
        watch = shot;
        HistoryStore::shared().record(shot);
        HistoryStore::shared().flush();
        HubWiring::didSave(services, shot, true, {});
    }
    TestSupport::drainMainQueue();
    ASSERT_TRUE(toasts.panel());
    auto* card = qobject_cast<ToastView*>(toasts.panel()->content());
    ASSERT_TRUE(card && card->primaryButton());

    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* prompt = qobject_cast<RenamePrompt*>(QApplication::activeModalWidget());
        if (!prompt) {
            // Not up yet: look again shortly.
            QTimer::singleShot(20, [&] {
                auto* later = qobject_cast<RenamePrompt*>(QApplication::activeModalWidget());
                ASSERT_TRUE(later);
                // The toast's 5 s pass while the user types; its card is deleted.
                clock.advance(6);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                later->nameField()->setText(QStringLiteral("Receipt"));
                later->renameButton()->click();
                answered = true;
            });
            return;
        }
    });
    card->primaryButton()->click();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return answered; }, std::chrono::milliseconds(5000)));
    TestSupport::drainMainQueue();

    const QString renamed = dir.filePath(QStringLiteral("Receipt.png"));
    EXPECT_TRUE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(file));
    HistoryStore::shared().flush();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (const HistoryEntry& entry : HistoryStore::shared().recent()) {
            if (entry.fileURL == renamed)
                return true;
        }
        return false;
    })) << "the history names the renamed file";
    for (const HistoryEntry& entry : HistoryStore::shared().recent())
        EXPECT_NE(entry.fileURL, file) << "a row names the missing old file";
    TestSupport::drainMainQueue();
    EXPECT_TRUE(watch.expired()) << "nothing keeps the shot once the prompt is done";
}
