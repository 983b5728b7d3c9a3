/*
 * Makes the page that belongs to a tab. Each call builds a new page under the given parent and
 * keeps no record of it, so the caller should hold on to the result rather than ask again.
 */
#include "KivShell/Settings/SettingsPages.h"

#include "KivShell/Settings/AboutSettingsView.h"
#include "KivShell/Settings/AutomationSettingsView.h"
#include "KivShell/Settings/GeneralSettingsView.h"
#include "KivShell/Settings/PrivacySettingsView.h"
#include "KivShell/Settings/SaveSettingsView.h"
#include "KivShell/Settings/ShortcutSettingsView.h"
#include "KivShell/Settings/UploadSettingsView.h"

namespace SettingsPages {

QWidget* build(SettingsTab tab, const SettingsWindowController::Environment& environment, QWidget* parent)
{
    // Without a default case, compilers that check enum switches can warn about a tab that has no
    // page. About breaks out to the last return, which also catches a value outside the enum.
    switch (tab) {
    case SettingsTab::general:
        return new GeneralSettingsView(nullptr, parent);
    case SettingsTab::keys:
        return new ShortcutSettingsView(nullptr, parent);
    case SettingsTab::privacy:
        return new PrivacySettingsView(environment, nullptr, parent);
    case SettingsTab::save:
        return new SaveSettingsView(nullptr, parent);
    case SettingsTab::upload:
        return new UploadSettingsView(environment, UploadSettingsView::keyring(), nullptr, parent);
    case SettingsTab::automation:
        return new AutomationSettingsView(parent);
    case SettingsTab::about:
        break;
    }
    return new AboutSettingsView(environment, parent);
}

} // namespace SettingsPages
