// Every step of the onboarding window and its not-granted forms, in both languages and both
// appearances: each must fit its content above the navigation bar and show its texts uncut. With
// VANTLE_LOOK_DIR set, every state is also written there as a PNG to be looked at.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "KivShell/Onboarding/WelcomeView.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The state's name becomes the file name, as in welcome-2-captured-vi-dark.png. With the variable
// unset or empty the function returns before it grabs or writes anything, so an ordinary run
// leaves no files.
void keep(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VANTLE_LOOK_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// No text is cut: a one-line label holds its text, a wrapping one is as tall as its text needs.
void expectTextsFit(QWidget* root)
{
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // isVisibleTo asks whether the label would show if root were shown, so the answer does not
        // depend on root itself being on screen.
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        // heightForWidth gives the height the text needs at the width the layout has really handed
        // out. One missing pixel is tolerated.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1)
                << label->text().toStdString();
        } else if (label->textFormat() == Qt::PlainText) {
            // Restricted to plain text because the advance of a rich text would count its markup
            // as characters. A label 100 pixels wide passes with a text of up to 101.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width() + 1)
                << label->text().toStdString();
        }
    }
}

// One form of the window. The defaults describe the ordinary case, and rows are filled by
// position, so a new field belongs at the end: { "2-captured", 2, true, false, true } reaches done
// by spelling out granted and asked.
struct State {
    const char* name;
    int step;
    bool granted = true;
    bool asked = false;
    // The step's goal is met. It has an effect on steps 2 and 3 alone, where the loop turns it
    // into captureDone or ocrDone.
    bool done = false;
    bool shortcuts = true;
};

} // namespace

// Builds a fresh controller for each combination: 14 states in 2 languages and 2 appearances make
// 56 windows.
TEST(WelcomeLookGuiTest, EveryStepFitsInBothLanguagesAndAppearances)
{
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("welcome.json")));
    const State states[] = {
        { "0-language", 0 },
        { "1-granted", 1 },
        { "1-not-granted", 1, false },
        { "1-asked", 1, false, true },
        { "2-capture", 2 },
        { "2-captured", 2, true, false, true },
        { "2-not-granted", 2, false },
        { "2-no-shortcut", 2, true, false, false, false },
        { "3-grab", 3 },
        { "3-copied", 3, true, false, true },
        { "3-not-granted", 3, false },
        { "3-no-shortcut", 3, true, false, false, false },
        { "4-finish", 4 },
        { "4-no-shortcuts", 4, true, false, false, false },
    };
    const std::pair<AppLanguage, const char*> languages[]
        = { { AppLanguage::en, "en" }, { AppLanguage::vi, "vi" } };
    const std::pair<EditorAppearance, const char*> appearances[]
        = { { EditorAppearance::light, "light" }, { EditorAppearance::dark, "dark" } };
    for (const auto& [language, languageName] : languages) {
        for (const auto& [appearance, appearanceName] : appearances) {
            // Language and appearance live in shared objects, so they are set before the
            // controllers that draw with them are built.
            Lang::shared().setCurrent(language);
            AppSettings::shared().setEditorAppearance(appearance);
            for (const State& state : states) {
                const QString name = QStringLiteral("welcome-%1-%2-%3")
                                         .arg(QLatin1String(state.name), QLatin1String(languageName),
                                             QLatin1String(appearanceName));
                SCOPED_TRACE(name.toStdString());
                bool granted = state.granted;
                WelcomeWindowController::Services s;
                s.defaults = &store;
                // Captures the loop's local by reference. The local is declared before the
                // controller and so outlives it.
                s.granted = [&granted] { return granted; };
                s.shortcut = [&state](HotkeyAction action) {
                    if (!state.shortcuts)
                        return QString();
                    return action == HotkeyAction::captureArea ? QStringLiteral("Meta+Shift+4")
                                                               : QStringLiteral("Meta+Shift+2");
                };
                s.privacyPage = [] {
                    return std::optional<QUrl>(QUrl(QStringLiteral("https://vantle.example/privacy")));
                };
                WelcomeWindowController controller(s);
                controller.show(state.step);
                WelcomeModel& model = controller.model();
                // The flags are set after show(), because a new showing starts the goals afresh
                // and would wipe them.
                model.setAsked(state.asked);
                model.setCaptureDone(state.done && state.step == 2);
                model.setOCRDone(state.done && state.step == 3);
                if (state.done && state.step == 3)
                    model.setOCRResultText(QStringLiteral(
                        "KIV COFFEE · ORDER #402 14:35 · Table 07 Cà phê sữa đá × 2 68.000₫ Bánh mì gi…"));
                // The view redraws on the next turn of the event loop. Without the drain the
                // checks below would measure the widgets from before the flags were set.
                TestSupport::drainMainQueue();
                WelcomeView* view = controller.view();
                ASSERT_EQ(view->shownStep(), state.step);
                QWidget* content = view->stepContent();
                // The layout's minimum height is what the content needs, the widget's height is
                // what it got above the navigation bar.
                EXPECT_LE(content->layout()->minimumSize().height(), content->height())
                    << "the step's content is cut at the navigation bar";
                expectTextsFit(content);
                keep(controller.window(), name);
            }
        }
    }
    // The loops end on Vietnamese and dark. Both settings are shared by the process, so they are
    // put back for the tests that follow.
    Lang::shared().setCurrent(AppLanguage::en);
    AppSettings::shared().setEditorAppearance(EditorAppearance::light);
}
