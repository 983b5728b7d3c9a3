#pragma once

#include "KivKit/Language/Lang.h"
#include "Platform/SingleInstance.h"

#include <QString>

#include <chrono>

// The part of the program's start that runs before any Qt GUI object exists: a later launch hands
// its links and files to the running instance and ends at once (no display needed), and a first
// launch without an X server says so in words, instead of Qt's advice about plugins.
namespace EarlyStart {

// Exit statuses of a launch that ends here.
inline constexpr int exitNoDisplay = 1;
inline constexpr int exitNotHandedOver = 2;
// Set by the `vantle` command when the running instance did not answer it in time; the full
// program then waits only this long for an answer of its own.
inline constexpr char handOverWaitedVariable[] = "VANTLE_HANDOVER_WAITED";
inline constexpr int briefReplyTimeoutMs = 300;
// Private temporary files older than this are removed when the running instance starts.
inline constexpr std::chrono::hours staleTemporaryAge { 24 };

struct Outcome {
    bool runApplication = false; // this process is the running instance: go on and start Qt
    int exitStatus = 0; // otherwise end with this status
};

// Runs the early start for the program's arguments; `instance` becomes the running instance when
// runApplication is true (main then serves it once the application object exists).
Outcome begin(SingleInstance& instance, int argc, char** argv);

// The interface language as the settings and the system say, read without the application object.
AppLanguage language();

// The line written to standard error (and shown as a desktop notification) without an X server.
QString noDisplayText(AppLanguage language);
// The line written when a running instance did not take this launch's links.
QString notHandedOverText(SingleInstance::Failure failure, AppLanguage language);

} // namespace EarlyStart
