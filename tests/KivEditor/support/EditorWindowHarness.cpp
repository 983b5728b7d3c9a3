#include "tests/KivEditor/support/EditorWindowHarness.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "TestSupport.h"

namespace EditorWindowHarness {

void closeAllEditors()
{
    for (EditorWindowController* editor : EditorWindowController::openEditors()) {
        editor->window()->closeDecided = true;
        editor->window()->close();
    }
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EditorWindowController::resetShared();
    EditorHooks::shared() = EditorHooks {};
}

} // namespace EditorWindowHarness
