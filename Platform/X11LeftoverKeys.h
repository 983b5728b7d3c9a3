#pragma once

// Drops, for every window of this application, the keys that were already down when it took the
// keyboard (see LeftoverKeys): the overlay, the text grab, the inspector, the scrolling capture's
// panel and a card's drag all take it while the hotkey or the click that opened them is held.
// Installed once on the application; main thread. Nothing happens off an X server.
//
// Qt asks the native event filter installed last first: install this one before the hotkey
// grabber's, which counts every key event of this client, those dropped here too.
namespace X11LeftoverKeys {

void install();
bool isInstalled();

} // namespace X11LeftoverKeys
