#pragma once

#include "KivShell/Settings/SettingsSidebar.h"
#include "KivShell/Settings/SettingsTab.h"
#include "KivShell/Settings/SettingsWindowController.h"

#include <QPointer>
#include <QWidget>

class SettingsModel;
class UpdateChecker;

// The settings window: a fixed 780 × 560 window with the sidebar on the left and the selected
// page on the right. A page is built when it is shown and dropped when another is chosen; a new
// interface language or colour scheme rebuilds the sidebar and the page from scratch. Closing only
// hides the window.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // `environment` is what the pages call in the rest of the program.
    SettingsWindow(
        SettingsModel& model, SettingsWindowController::Environment environment, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window where it was last (centred the first time), raised and focused.
    void present();
    // Builds and lays out everything without showing it on screen.
    void layoutOffscreen();

    SettingsSidebar* sidebar() const { return side; }
    // The page on show now.
    QWidget* page() const { return currentPage; }

    static constexpr int contentWidth = 780;
    static constexpr int contentHeight = 560;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void rebuild();
    // The sidebar alone (its footer shows the update status).
    void rebuildSidebar();
    UpdateChecker& updates() const;
    void showPage(SettingsTab tab);
    void saveFrame() const;
    bool restoreFrame();

    SettingsModel& model;
    SettingsWindowController::Environment environment;
    QPointer<SettingsSidebar> side;
    QPointer<QWidget> currentPage;
    bool placed = false;
};
