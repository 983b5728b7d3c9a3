#pragma once

#include "KivShell/Settings/SettingsPage.h"

class AppSettings;
class QCheckBox;

// The General page: interface language, appearance, login, the capture and editor choices and the
// scrolling limit; below the first screen the capture and text-recognition options. Every control
// writes its setting the moment it changes.
class GeneralSettingsView : public SettingsPage {
    Q_OBJECT
public:
    // Over AppSettings::shared() when `settings` is null.
    explicit GeneralSettingsView(AppSettings* settings = nullptr, QWidget* parent = nullptr);

    // The tick box of a recognition language.
    QCheckBox* languageBox(const QString& code) const;

private:
    QWidget* captureExtras();
    QWidget* ocrExtras();

    AppSettings& s;
};
