#pragma once

#include "KivShell/Settings/SettingsTab.h"

class QWidget;

// Builds the page of a tab for the settings window.
namespace SettingsPages {

QWidget* build(SettingsTab tab, QWidget* parent);

} // namespace SettingsPages
