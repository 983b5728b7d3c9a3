#pragma once

#include "KivEditor/EditorModel.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include <QPointer>
#include <QTimer>

#include <functional>

// The chrome reaches the window controller through the model's weak link at the moment of an
// action, so that a control of a closing window does nothing.
namespace ChromeAccess {

inline EditorWindowController* controller(const EditorModel& model)
{
    return qobject_cast<EditorWindowController*>(model.controller.data());
}

// A popover row: its popover closes first; the command runs on a later turn of the main loop,
// with the controller if it still exists then.
inline void dispatch(EditorModel& model, const std::function<void()>& close,
    std::function<void(EditorWindowController&)> command)
{
    if (close)
        close();
    QPointer<EditorWindowController> target = controller(model);
    if (!target)
        return;
    QTimer::singleShot(0, target, [target, command = std::move(command)] {
        if (target)
            command(*target);
    });
}

} // namespace ChromeAccess
