// The question before a scrolling capture: three answers, in both languages.
#include "KivCapture/AutoScrollPrompt.h"
#include "KivKit/Language/Lang.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the prompt once it runs: clicks the named button, or presses Escape.
void answerWith(const char* button, QString* seenText = nullptr)
{
    // A zero timer fires only once an event loop runs, so a caller queues the answer first and
    // then calls ask(), which blocks until the prompt is closed.
    QTimer::singleShot(0, [button, seenText] {
        QMessageBox* alert = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String(AutoScrollPrompt::objectName) && widget->isVisible())
                alert = qobject_cast<QMessageBox*>(widget);
        }
        // The timer may fire before the prompt is on screen; it then queues itself again, and it
        // goes on doing so until a visible message box with that object name turns up.
        if (!alert) {
            answerWith(button, seenText);
            return;
        }
        if (seenText)
            *seenText = alert->text();
        // A null button stands for closing without a click, and reject() is what Escape calls on a
        // dialog.
        if (!button) {
            alert->reject();
            return;
        }
        alert->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
}

TEST(AutoScrollPromptGuiTest, EachButtonGivesItsAnswer)
{
    struct Row {
        const char* button;
        AutoScrollPrompt::Answer answer;
    };
    const Row rows[] = {
        { "openSettings", AutoScrollPrompt::Answer::openSettings },
        { "scrollByHand", AutoScrollPrompt::Answer::scrollByHand },
        { "cancel", AutoScrollPrompt::Answer::cancel },
        { nullptr, AutoScrollPrompt::Answer::cancel }, // closed another way
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button ? row.button : "closed");
        answerWith(row.button);
        EXPECT_EQ(AutoScrollPrompt::ask(), row.answer);
    }
}

TEST(AutoScrollPromptGuiTest, TextsFollowTheLanguage)
{
    QString text;
    Lang::shared().setCurrent(AppLanguage::vi);
    // The text is read before the click, because the box is only there to be found while ask() is
    // still running.
    answerWith("cancel", &text);
    AutoScrollPrompt::ask();
    EXPECT_EQ(text, "Cho phép Vantle tự cuộn trang");
    Lang::shared().setCurrent(AppLanguage::en);
    answerWith("cancel", &text);
    AutoScrollPrompt::ask();
    EXPECT_EQ(text, "Allow Vantle to scroll the page");
}

} // namespace
