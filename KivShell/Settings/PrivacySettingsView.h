#pragma once

#include "KivShell/History/HistoryStore.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/SettingsWindowController.h"

#include <functional>

class AppSettings;
class QLabel;

// The Privacy page: what leaves the machine and what the history keeps, with the confirmed
// clears of the text index and the history, the data folder and the tour.
class PrivacySettingsView : public SettingsPage {
    Q_OBJECT
public:
    PrivacySettingsView(SettingsWindowController::Environment environment, AppSettings* settings = nullptr,
        QWidget* parent = nullptr);

    // The line beside the clear buttons ("History cleared.", or why a clear failed).
    QLabel* clearedLine() const { return cleared; }

    // Asks before a clear; true goes ahead. Replaced in tests.
    std::function<bool(const QString& message, const QString& informative)> confirm;

    void clearTextIndex();
    void clearHistory();

    // The closing statement with the version and the data folder.
    static QString statement(const QString& version, const QString& dataFolder);

private:
    // The line under a switch that does nothing in this build, saying why.
    static QLabel* unavailableReason(const QString& name, const QString& text, bool dark);
    // Shows `done`, or why the clear failed, beside the buttons once the history reports.
    HistoryStore::ClearDone reportClear(const QString& done);

    SettingsWindowController::Environment env;
    AppSettings& s;
    QLabel* cleared = nullptr;
};
