#pragma once

#include <QString>

// The hub shows a toast of the "capturing" mood until something replaces it, as it does for work
// in progress. A tool whose toast of that mood only announces (recording started, a scan running)
// ends it itself once it has been read or its work is done.
namespace PassingToast {

// Hides the toast on screen when it is the one with this title; leaves any other toast alone.
void end(const QString& title);
// The same after `seconds`.
void endAfter(const QString& title, double seconds);

} // namespace PassingToast
