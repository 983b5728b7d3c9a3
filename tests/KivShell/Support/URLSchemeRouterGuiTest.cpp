/*
 * Links that ask for upload or paste open a modal message box, and the call that handles them does
 * not return until the box is answered. The tests therefore start a timer first; it fires inside
 * the box's own event loop, inspects the box and clicks a button. The capture closures of the
 * shared hub are replaced by counters, so a confirmed link shows as a count of one and a refused
 * one as zero. Those closures are put back at the end of each test.
 */
#include "KivShell/Support/URLSchemeRouter.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Holds copies rather than the box itself, because the click closes the box before the test
// compares anything.
struct Alert {
    QString text;
    QString informative;
    QStringList buttons;
};

// Answers the next alert by pressing the button at `choice` (0: the first) and keeps what it
// showed; stops looking when it goes.
class AlertAnswerer {
public:
    // Must be constructed before the call that opens the box, since that call blocks. The choice
    // is an index into the buttons after sorting, not into the order on screen.
    explicit AlertAnswerer(int choice)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, choice] {
            // Null while no modal widget is open, or when it is not a message box; the timer then
            // simply tries again 10 ms later.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            Alert alert { box->text(), box->informativeText(), {} };
            QList<QAbstractButton*> buttons = box->buttons();
            // Qt numbers AcceptRole 0 and RejectRole 1, so after the sort choice 0 confirms and
            // choice 1 cancels, whatever order the platform's style gives the buttons.
            std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
                return box->buttonRole(a) < box->buttonRole(b); // accept before reject
            });
            for (QAbstractButton* button : buttons)
                alert.buttons << button->text();
            // Stored before the click, which ends the box's loop and lets the blocked call go on.
            seen = alert;
            timer.stop();
            buttons.at(choice)->click();
        });
        timer.start();
    }
    // Stays empty when no box came up, which is how the rows that must not ask are checked.
    std::optional<Alert> seen;

private:
    // Also the context object of the connection, so the callback that uses this object cannot run
    // after it is destroyed.
    QTimer timer;
};

} // namespace

TEST(URLSchemeRouterGuiTest, UploadAndPasteLinksAskFirst)
{
    struct Row {
        const char* link;
        int choice;
        bool asks;
        bool captures;
        // Left empty in rows that only check whether a prompt appears; the comparison of texts is
        // then skipped.
        Alert alert;
    };
    const Row rows[] = {
        { "vantle://grab/area?then=upload", 1, true, false,
            { QStringLiteral("Upload screenshot from link?"),
                QStringLiteral(
                    "An external link requested Vantle to capture and immediately upload the screenshot."),
                { QStringLiteral("Capture && Upload"), QStringLiteral("Cancel") } } },
        { "vantle://grab/area?then=upload", 0, true, true, {} },
        { "vantle://grab/delayed=5?then=paste", 0, true, true,
            { QStringLiteral("Paste screenshot from link?"),
                QStringLiteral(
                    "An external link requested Vantle to capture and immediately paste into another app."),
                { QStringLiteral("Capture && Paste"), QStringLiteral("Cancel") } } },
        { "vantle://grab/delayed=5?then=paste", 1, true, false, {} },
        { "vantle://grab/fullscreen?then=copy", 0, false, true, {} },
        { "vantle://grab/window", 0, false, true, {} },
    };
    Kiv& hub = Kiv::shared();
    // The hub outlives the test, while the counting closures below refer to a variable local to
    // one pass of the loop.
    const auto savedCapture = hub.startCapture;
    const auto savedTimed = hub.startTimedCapture;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        int captures = 0;
        hub.startCapture = [&](CaptureMode, std::optional<ThenAction>) { ++captures; };
        hub.startTimedCapture = [&](int, std::optional<ThenAction>) { ++captures; };
        AlertAnswerer answer(row.choice);
        ASSERT_TRUE(URLSchemeRouter::handle(QUrl(QString::fromUtf8(row.link))));
        EXPECT_EQ(answer.seen.has_value(), row.asks);
        // Read straight after the call returns: on the main thread a confirmed capture has already
        // been started by then.
        EXPECT_EQ(captures, row.captures ? 1 : 0);
        if (answer.seen && !row.alert.text.isEmpty()) {
            EXPECT_EQ(answer.seen->text, row.alert.text);
            EXPECT_EQ(answer.seen->informative, row.alert.informative);
            EXPECT_EQ(answer.seen->buttons, row.alert.buttons);
        }
        TestSupport::drainMainQueue();
    }
    // The Vietnamese alert.
    Lang::shared().setCurrent(AppLanguage::vi);
    AlertAnswerer answer(1);
    // Asks directly, without a link, so the answer comes back as the return value: button 1 is the
    // cancelling one, hence false.
    EXPECT_FALSE(URLSchemeRouter::confirmExternalRequest(ThenAction::upload));
    ASSERT_TRUE(answer.seen);
    EXPECT_EQ(answer.seen->text, QStringLiteral("Tải ảnh chụp lên từ liên kết?"));
    EXPECT_EQ(
        answer.seen->buttons, (QStringList { QStringLiteral("Chụp && tải lên"), QStringLiteral("Huỷ") }));
    Lang::shared().setCurrent(AppLanguage::en);
    TestSupport::drainMainQueue();
    hub.startCapture = savedCapture;
    hub.startTimedCapture = savedTimed;
}

TEST(URLSchemeRouterGuiTest, ConfirmationsNeverStackAndReturnIsTheSafeAnswer)
{
    Kiv& hub = Kiv::shared();
    const auto savedCapture = hub.startCapture;
    int captures = 0;
    hub.startCapture = [&](CaptureMode, std::optional<ThenAction>) { ++captures; };
    int prompts = 0;
    std::optional<bool> defaultIsCancel;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer.stop();
        ++prompts;
        // 25 more links arrive while the prompt is open: none opens a prompt of its own.
        for (int i = 0; i < 25; ++i)
            EXPECT_TRUE(URLSchemeRouter::handle(QUrl(QStringLiteral("vantle://grab/area?then=upload"))));
        // The same box is still the active modal widget, so nothing was stacked on top of it.
        EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), box);
        defaultIsCancel
            = box->defaultButton() && box->buttonRole(box->defaultButton()) == QMessageBox::RejectRole;
        // Return presses the default button.
        box->defaultButton()->click();
    });
    timer.start();
    // Blocks until the callback above has clicked the default button.
    ASSERT_TRUE(URLSchemeRouter::handle(QUrl(QStringLiteral("vantle://grab/area?then=paste"))));
    TestSupport::drainMainQueue();
    EXPECT_EQ(prompts, 1);
    // Compared as an optional, so a callback that never ran (empty) fails just as a wrong default
    // button (false) does.
    EXPECT_EQ(defaultIsCancel, std::optional<bool>(true));
    EXPECT_EQ(captures, 0) << "neither the answered link nor the dropped ones captured";
    // Once it is closed, the next link asks again.
    AlertAnswerer answer(0);
    // Choice 0 confirms, so the count goes from 0 to 1; this shows that closing the first prompt
    // also lifted the block on new ones.
    ASSERT_TRUE(URLSchemeRouter::handle(QUrl(QStringLiteral("vantle://grab/area?then=upload"))));
    EXPECT_TRUE(answer.seen);
    EXPECT_EQ(captures, 1);
    hub.startCapture = savedCapture;
}
