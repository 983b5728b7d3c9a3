/*
 * Recognises a toast by its title alone: one that has been replaced stays up, while a newer toast
 * with the same title is hidden too, even by an earlier timer.
 */
#include "KivPlus/Steps/PassingToast.h"

#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/ToastCenter.h"
#include "KivKit/UI/ToastView.h"

#include <QTimer>

void PassingToast::end(const QString& title)
{
    ToastCenter& center = ToastCenter::shared();
    HUDPanel* panel = center.panel();
    const auto* view = panel ? qobject_cast<ToastView*>(panel->content()) : nullptr;
    if (view && view->content().title == title)
        center.dismiss();
}

void PassingToast::endAfter(const QString& title, double seconds)
{
    QTimer::singleShot(static_cast<int>(seconds * 1000), &ToastCenter::shared(), [title] { end(title); });
}
