#include "KivEditor/EditorWindow/EditorWarmup.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "Platform/MainQueue.h"

#include <QColorSpace>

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
    if (EditorWindow* window = controller->window()) {
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->ensurePolished();
        // Lays out and draws the whole window once, off screen.
        (void)window->grab();
    }
    controller->windowWillClose();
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
