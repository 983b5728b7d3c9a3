#pragma once

#include "KivShell/Settings/SettingsTab.h"
#include "KivShell/Settings/SettingsWindowController.h"

class QWidget;

// Builds the page of a tab for the settings window.
namespace SettingsPages {

QWidget* build(SettingsTab tab, const SettingsWindowController::Environment& environment, QWidget* parent);

} // namespace SettingsPages
