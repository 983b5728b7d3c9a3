/*
 * Drives the editor's shared static state for tests: it tears open editors down, files leftover
 * history packages and opens image files. Results that arrive later are awaited by polling a
 * condition with a time limit. The teardown belongs between tests, since it resets state that the
 * other two helpers read.
 */
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivEditor/EditorWindow/PendingHistory.h"
#include "TestSupport.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace EditorWindowHarness {

void closeAllEditors()
{
    for (EditorWindowController* editor : EditorWindowController::openEditors()) {
        // Set before close(), so that the close finds its question already answered.
        editor->window()->closeDecided = true;
        editor->window()->close();
    }
    // Closing jobs finish and the main queue drains while the shared lists and hooks still stand;
    // the resets come last.
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EditorWindowController::resetShared();
    EditorHooks::shared() = EditorHooks {};
}

QList<ShotPtr> fileLeftCaptures()
{
    struct Filed {
        std::mutex mutex;
        QList<ShotPtr> shots;
        int flushes = 0;
    };
    // The callbacks hold this by value, so it stays alive for them even if the wait below runs out
    // first.
    auto filed = std::make_shared<Filed>();
    PendingHistory& pending = PendingHistory::shared();
    // Counted before recordAll, because packages leave the list as they are filed.
    const qsizetype waiting = pending.packages().size();
    pending.recordAll(
        [filed](const ShotPtr& shot) {
            std::lock_guard lock(filed->mutex);
            filed->shots << shot;
        },
        [filed](const QUuid&) {
            std::lock_guard lock(filed->mutex);
            ++filed->flushes;
            return true;
        });
    TestSupport::waitUntil(
        [&] {
            std::lock_guard lock(filed->mutex);
            return filed->flushes == waiting && pending.packages().isEmpty();
        },
        std::chrono::milliseconds(20000));
    std::lock_guard lock(filed->mutex);
    return filed->shots;
}

} // namespace EditorWindowHarness

EditorWindowController* EditorWindowHarness::openImageFile(const QString& path)
{
    // Both sides are normalised, so two spellings of one path still match.
    const QString target = EditorWindowController::normalizedPath(path);
    const auto shown = [&]() -> EditorWindowController* {
        for (EditorWindowController* editor : EditorWindowController::openEditors()) {
            const ShotPtr shot = editor->editorDocument()->shot();
            if (shot->fileURL && EditorWindowController::normalizedPath(*shot->fileURL) == target)
                return editor;
        }
        return nullptr;
    };
    if (EditorWindowController* open = EditorWindowController::openFile(path))
        return open;
    TestSupport::waitUntil([&] { return shown() != nullptr; }, std::chrono::seconds(30));
    return shown();
}
