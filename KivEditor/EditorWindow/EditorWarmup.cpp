#include "KivEditor/EditorWindow/EditorWarmup.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "Platform/MainQueue.h"

#include <QColorSpace>
#include <QLayout>
#include <QPointer>

namespace EditorWarmupLocal {

bool ran = false;

} // namespace EditorWarmupLocal

namespace EditorWarmup {

void run()
{
    if (!MainQueue::isMainThread()) {
        MainQueue::async(&EditorWarmup::run);
        return;
    }
    if (EditorWarmupLocal::ran || !EditorWindowController::openEditors().isEmpty())
        return;
    QImage blank(64, 64, QImage::Format_RGBA8888_Premultiplied);
    if (blank.isNull())
        return;
    blank.setColorSpace(QColorSpace(QColorSpace::SRgb));
    blank.fill(Qt::white);
    EditorWarmupLocal::ran = true;
    auto shot = std::make_shared<Shot>(blank, 2.0, QDateTime::currentDateTime(), ShotContext {}, std::nullopt,
        std::nullopt, false, QUuid::createUuid());
    auto* controller = new EditorWindowController(EditorDocument::create(shot));
    controller->setDeliveredTick(controller->modelTick());
    controller->openStartedAt.reset();
    QPointer<EditorWindowController> kept(controller);
    QPointer<EditorWindow> window = controller->window();
    if (window)
        window->setAttribute(Qt::WA_DontShowOnScreen);
    // Building, laying out and drawing the window each take a turn of the main loop of their own:
    // links, keys and timers that arrive meanwhile wait for one step, not for the whole warm-up.
    MainQueue::async([kept, window] {
        if (window) {
            window->ensurePolished();
            if (QLayout* layout = window->layout())
                layout->activate();
        }
        MainQueue::async([kept, window] {
            // Lays out what is left and draws the whole window once, off screen.
            if (window)
                (void)window->grab();
            if (kept)
                kept->windowWillClose();
        });
    });
}

bool didRun()
{
    return EditorWarmupLocal::ran;
}

void reset()
{
    EditorWarmupLocal::ran = false;
}

} // namespace EditorWarmup
