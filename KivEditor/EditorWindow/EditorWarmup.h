#pragma once

// Builds one hidden editor shortly after launch, so that the first real editor opens without the
// costs of a first use (window, menus, drawing).
namespace EditorWarmup {

// Off the main thread it runs again on the main queue. Does nothing once it has run, while an
// editor is open (it may run later), or when the blank image cannot be made.
void run();
bool didRun();
// Forgets that it ran (tests).
void reset();

} // namespace EditorWarmup
