#include "Vantle/PasteTarget.h"

#include "Platform/SyntheticInput.h"
#include "Platform/X11Windows.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// The V key's place on the keyboard.
constexpr quint32 keyV = 9;

} // namespace

PasteTarget& PasteTarget::shared()
{
    static PasteTarget paste(SyntheticInput::shared());
    return paste;
}

PasteTarget::PasteTarget(SyntheticInput& input)
    : input(input)
{
}

bool PasteTarget::isOwnWindow(quint64 window)
{
    for (const QWindow* own : QGuiApplication::allWindows()) {
        if (own->handle() && static_cast<quint64>(own->winId()) == window)
            return true;
    }
    return false;
}

void PasteTarget::remember()
{
    const std::optional<quint64> active = input.activeWindow();
    if (active && !isOwnWindow(*active))
        target = active;
}

bool PasteTarget::reactivate()
{
    return target && input.activateWindow(*target);
}

bool PasteTarget::isActive() const
{
    // Window managers may leave a closed window named as the active one until another takes
    // the focus; only a window that is still managed counts.
    return target && input.activeWindow() == target && X11Windows::stackingOrder().contains(*target);
}

bool PasteTarget::sendPaste()
{
    return input.pressKey(keyV, Qt::ControlModifier);
}
