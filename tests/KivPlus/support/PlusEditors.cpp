/*
 * Puts real editor windows on screen for tests and takes them down again. open wraps a solid image
 * in a shot, a document and a presented controller. closeAll lets pending work settle before it
 * closes the windows and resets the state they share.
 */
#include "tests/KivPlus/support/PlusEditors.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "Platform/MainQueue.h"
#include "Platform/SerialQueue.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QThreadPool>

namespace PlusEditors {

EditorWindowController* open(int width, int height, double scale, QColor color)
{
    const auto shot = std::make_shared<Shot>(PlusFixtures::solid(width, height, color), scale);
    return EditorWindowController::present(EditorDocument::create(shot));
}

void closeAll()
{
    settle();
    for (EditorWindowController* editor : EditorWindowController::openEditors()) {
        // Set before close, so that the window takes the question as already answered.
        editor->window()->closeDecided = true;
        editor->window()->close();
    }
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EditorWindowController::resetShared();
    EditorHooks::shared() = EditorHooks {};
    EditorDocument::redecorate = {};
}

void settle()
{
    // Work that ends on one queue may post to another, so a single pass could miss it.
    for (int round = 0; round < 3; ++round) {
        GlobalQueue::pool().waitForDone();
        EditorWindowController::exportQueue().flush();
        TestSupport::drainMainQueue();
    }
}

} // namespace PlusEditors
