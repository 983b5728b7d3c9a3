// The Privacy page's clear prompts with real keys on a real X server and window manager: a
// clear removes the unsaved private copies for good, so only a deliberate choice of "Clear" may
// run it; Return, the habit of answering a prompt without reading it, keeps everything.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "Platform/UserDefaults.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace PrivacyClearPromptX11TestLocal {

// Once the prompt is up and exposed: `answer` gives it its answer as a person would.
void answerWhenShown(const std::function<void(QMessageBox& box)>& answer)
{
    QTimer::singleShot(50, qApp, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed()) {
            answerWhenShown(answer);
            return;
        }
        TestDesktop::xdotool(
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(box->winId()) });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        answer(*box);
    });
}

void pressKey(const char* key)
{
    TestDesktop::holdKeys({ QString::fromLatin1(key) });
}

} // namespace PrivacyClearPromptX11TestLocal

TEST(PrivacyClearPromptX11Test, OnlyTheClearButtonClearsReturnKeepsEverything)
{
    using namespace PrivacyClearPromptX11TestLocal;
    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
    struct Row {
        const char* name;
        AppLanguage language;
        std::function<void(QMessageBox&)> answer;
        bool cleared;
    };
    const auto clickButton = [](const char* title) {
        return [title](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == QString::fromUtf8(title))
                    button->click();
            }
        };
    };
    const Row rows[] = {
        { "Return", AppLanguage::en, [](QMessageBox&) { pressKey("Return"); }, false },
        { "keypad Enter", AppLanguage::en, [](QMessageBox&) { pressKey("KP_Enter"); }, false },
        { "Return in Vietnamese", AppLanguage::vi, [](QMessageBox&) { pressKey("Return"); }, false },
        // Space presses the focused button: the focus starts on the safe one too.
        { "Space", AppLanguage::en, [](QMessageBox&) { pressKey("space"); }, false },
        { "Escape", AppLanguage::en, [](QMessageBox&) { pressKey("Escape"); }, false },
        { "Clear clicked", AppLanguage::en, clickButton("Clear"), true },
        { "Xoá clicked", AppLanguage::vi, clickButton("Xoá"), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lang::shared().setCurrent(row.language);
        PrivacySettingsView page({}, &settings);
        page.show();
        ASSERT_TRUE(page.confirm);
        answerWhenShown(row.answer);
        EXPECT_EQ(
            page.confirm(QStringLiteral("Clear the history?"), QStringLiteral("Unsaved copies are removed.")),
            row.cleared);
    }
    Lang::shared().setCurrent(AppLanguage::en);
}
