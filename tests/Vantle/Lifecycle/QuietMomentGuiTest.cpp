// Questions nobody asked for (the usage-count consent, the review request) look for a quiet moment:
// each flow the user may be in the middle of on the screen keeps them back, and once it ends the
// moment is quiet again.
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivPlus/PlusTools.h"
#include "Vantle/Lifecycle/QuietMoment.h"

#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Something on the screen: begins when made, ends when destroyed.
using Flow = std::function<std::function<void()>()>;

struct Row {
    const char* name;
    Flow begin;
};

TEST(QuietMoment, EachFlowOnTheScreenKeepsAQuestionBackUntilItEnds)
{
    // Whatever a capture left marked (its delivery counts as busy for a moment) has passed.
    ASSERT_TRUE(TestSupport::waitUntil([] { return !ForegroundWork::busy(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(QuietMoment::now()) << "nothing on the screen";

    const Row rows[] = {
        { "an overlay, inspector or text-grab result holding Escape",
            [] {
                auto* owner = new QObject;
                HotkeyCenter::shared().pushEscape(owner, [] {});
                return [owner] {
                    HotkeyCenter::shared().popEscape(owner);
                    delete owner;
                };
            } },
        { "a capture or text grab the user waits for",
            [] {
                auto hold = std::make_shared<ForegroundWork::Hold>(ForegroundWork::hold());
                return [hold] { hold->reset(); };
            } },
        { "a steps recording",
            [] {
                PlusTools& tools = PlusTools::shared();
                const std::function<bool()> before = tools.stepsRecording;
                tools.stepsRecording = [] { return true; };
                return [before] { PlusTools::shared().stepsRecording = before; };
            } },
        { "a modal window",
            [] {
                auto* dialog = new QDialog;
                dialog->setModal(true);
                dialog->show();
                return [dialog] { delete dialog; };
            } },
        // A question that came up over an editor took the drag the user began in it.
        { "an editor or tool window on the screen",
            [] {
                auto* editor = new QWidget;
                editor->setWindowTitle(QStringLiteral("Shot"));
                editor->show();
                return [editor] { delete editor; };
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::function<void()> end = row.begin();
        EXPECT_FALSE(QuietMoment::now());
        end();
        EXPECT_TRUE(QuietMoment::now());
    }
}

} // namespace
