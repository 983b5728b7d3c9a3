/*
 * Stores the current tab and announces a change once the new value is in place.
 */
#pragma once

#include "KivShell/Settings/SettingsTab.h"

#include <QObject>

// The page the settings window shows; General when created.
class SettingsModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    SettingsTab tab() const { return current; }
    void setTab(SettingsTab tab)
    {
        // Without this check, a listener that sets the same tab again would loop.
        if (tab == current)
            return;
        current = tab;
        emit tabChanged(tab);
    }

signals:
    void tabChanged(SettingsTab tab);

private:
    SettingsTab current = SettingsTab::general;
};
