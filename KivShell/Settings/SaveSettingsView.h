#pragma once

#include "KivShell/Settings/SettingsPage.h"

class AppSettings;
class QLabel;
class QSlider;
class SettingsField;

// The Saving page: where and how shots are written, the watermark rule and the bug-bundle context.
class SaveSettingsView : public SettingsPage {
    Q_OBJECT
public:
    explicit SaveSettingsView(AppSettings* settings = nullptr, QWidget* parent = nullptr);

    SettingsField* folderField() const { return folder; }
    // The warning under the folder field; hidden while the folder can be used.
    QLabel* folderNote() const { return note; }
    QSlider* qualitySlider() const { return quality; }

    // The folder text shown: the typed folder, else the default, with ~ for the home folder.
    static QString folderText(const AppSettings& settings);
    // Why a folder cannot take shots (missing, not a folder, not writable); empty when it can.
    static QString folderProblem(const QString& folder);
    // A slider value stored as a multiple of 5 in 50 … 100.
    static int snappedQuality(int value);

private:
    AppSettings& s;
    SettingsField* folder = nullptr;
    QLabel* note = nullptr;
    QSlider* quality = nullptr;
};
