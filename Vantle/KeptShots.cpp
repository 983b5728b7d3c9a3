/*
 * Records a shot in the history, then shows a toast with its file's place and a button to reveal
 * it.
 */
#include "Vantle/KeptShots.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/Log.h"
#include "Vantle/HubWiring.h"
#include "Vantle/ShellServices.h"

namespace KeptShots {

namespace KeptShotsLocal {

QString titleFor(Road road)
{
    switch (road) {
    case Road::editor:
        return Lang::pick(QStringLiteral("No editor yet: kept in History"),
            QStringLiteral("Chưa có trình sửa ảnh: đã giữ trong Lịch sử"));
    case Road::upload:
        return Lang::pick(QStringLiteral("Uploads are not available: kept in History"),
            QStringLiteral("Chưa tải lên được: đã giữ trong Lịch sử"));
    }
    return {};
}

} // namespace KeptShotsLocal

void keep(const ShellServices& services, const ShotPtr& shot, Road road)
{
    if (!shot)
        return;
    if (!services.recordHistory) {
        qCWarning(lcShell, "KivShell: no history in this build; a shot could not be kept");
        return;
    }
    services.recordHistory(shot);
    // A saved shot is shown at its own file, others at the history's copy, asked for after
    // recording; an empty path leaves out the subtitle.
    const QString where = shot->fileURL
        ? *shot->fileURL
        : (services.historyCopyFile ? services.historyCopyFile(shot) : QString());
    // Holds copies, since the button can be pressed after keep returns; revealFile then prefers
    // the shot's file of that moment to this path.
    const auto reveal = [services, shot, where] { HubWiring::revealFile(services, shot, where); };
    services.toastCenter().show(KeptShotsLocal::titleFor(road),
        where.isEmpty() ? std::nullopt : std::optional(where), KivMood::ready, 5.0,
        Lang::pick(QStringLiteral("Show"), QStringLiteral("Hiện")), reveal);
}

} // namespace KeptShots
