#pragma once

// The "Window appearance" setting as the scheme of every window of the application (light, dark,
// or the desktop's). Main thread.
namespace AppearanceChoice {

// Applies the setting now and on every change of it. Call once, before windows that keep colours
// listen to the settings, so that they find the new scheme in place.
void follow();

} // namespace AppearanceChoice
