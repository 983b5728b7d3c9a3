/*
 * Takes the hub's handler once, so the one tested is the one called.
 */
#include "KivPlus/Shared/PlusToast.h"

#include "KivKit/Kiv.h"

namespace PlusToast {

void show(const QString& title, std::optional<QString> subtitle, KivMood mood)
{
    if (const auto toast = Kiv::shared().toast)
        toast(title, std::move(subtitle), mood);
}

} // namespace PlusToast
