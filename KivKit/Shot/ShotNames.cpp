/*
 * Numbers captures that fall within one second and builds their names from the name template. The
 * numbering is one state shared by the whole process and kept without a lock; numberCapture writes
 * it and ordinal reads it.
 */
#include "KivKit/Shot/ShotNames.h"

#include "KivKit/Files/FileNamer.h"
#include "KivKit/Settings/AppSettings.h"

#include <QHash>
#include <QUuid>

#include <optional>

namespace {

struct Numbering {
    std::optional<qint64> second;
    int count = 0;
    // Only the shots numbered 2 and on: a second shot within one second is rare, so this stays small.
    QHash<QUuid, int> laterShots;
};

Numbering& numbering()
{
    static Numbering state;
    return state;
}

} // namespace

namespace ShotNames {

void numberCapture(const Shot& shot)
{
    Numbering& state = numbering();
    const qint64 second = shot.date.toSecsSinceEpoch();
    // Before the first capture the stored second is empty, which also compares as different.
    if (state.second != second) {
        state.second = second;
        state.count = 0;
    }
    // Three captures in one second count 1, 2, 3; only 2 and 3 are stored, and ordinal falls back
    // to 1.
    if (++state.count > 1)
        state.laterShots.insert(shot.id, state.count);
}

int ordinal(const Shot& shot)
{
    return numbering().laterShots.value(shot.id, 1);
}

QString templateName(const Shot& shot)
{
    const AppSettings& settings = AppSettings::shared();
    return numbered(FileNamer::name(settings.nameTemplate(), shot.date, shot.context, settings.fileCounter()),
        ordinal(shot));
}

QString numbered(const QString& name, int ordinal)
{
    return ordinal <= 1 ? name : name + QLatin1Char(' ') + QString::number(ordinal);
}

} // namespace ShotNames
