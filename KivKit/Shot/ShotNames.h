#pragma once

#include "KivKit/Shot/Shot.h"

#include <QString>

// The names the name template gives shots that have no file of their own yet: the editor's title,
// a dragged or exported copy, the file a save writes. The template names the captures of one second
// alike; they are kept apart as their files would be, the second capture of 03.58.48 being
// "Shot … 03.58.48 2", and a shot keeps its number for good. Main thread.
namespace ShotNames {

// Numbers a new capture after the captures of its second (1, 2, 3…; the first capture of a later
// second is 1 again).
void numberCapture(const Shot& shot);
// The capture's number within its second; 1 for a shot never numbered.
int ordinal(const Shot& shot);
// The base name the name template gives the shot now, followed by its number from the second on.
QString templateName(const Shot& shot);
// `name` for the first, then "name 2", "name 3"…, as FileClaim numbers a taken file name.
QString numbered(const QString& name, int ordinal);

} // namespace ShotNames
