#include "KivShell/Settings/SettingsPages.h"

#include "KivShell/Settings/AutomationSettingsView.h"
#include "KivShell/Settings/GeneralSettingsView.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/ShortcutSettingsView.h"

namespace SettingsPages {

QWidget* build(SettingsTab tab, const SettingsWindowController::Environment& environment, QWidget* parent)
{
    switch (tab) {
    case SettingsTab::general:
        return new GeneralSettingsView(nullptr, parent);
    case SettingsTab::keys:
        return new ShortcutSettingsView(nullptr, parent);
    case SettingsTab::privacy:
        return new PrivacySettingsView(environment, nullptr, parent);
    case SettingsTab::automation:
        return new AutomationSettingsView(parent);
    default:
        break;
    }
    return new SettingsPage(SettingsTabs::title(tab), false, parent);
}

} // namespace SettingsPages
