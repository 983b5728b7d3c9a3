#include "KivShell/Settings/SettingsPages.h"

#include "KivShell/Settings/GeneralSettingsView.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/ShortcutSettingsView.h"

namespace SettingsPages {

QWidget* build(SettingsTab tab, QWidget* parent)
{
    switch (tab) {
    case SettingsTab::general:
        return new GeneralSettingsView(nullptr, parent);
    case SettingsTab::keys:
        return new ShortcutSettingsView(nullptr, parent);
    default:
        break;
    }
    return new SettingsPage(SettingsTabs::title(tab), false, parent);
}

} // namespace SettingsPages
