#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <QString>

#include <optional>

// The extra tools tell the user about an outcome through the hub's toast; with no toast installed
// (a test, a tool used without the shell) the message goes nowhere rather than failing. Main thread.
namespace PlusToast {

void show(const QString& title, std::optional<QString> subtitle, KivMood mood);

} // namespace PlusToast
