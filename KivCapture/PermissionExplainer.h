#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The small floating window that explains why capturing needs access to the screen and offers to
// open the system's settings. One per process, at most one window: showing it again brings the
// same window back to the front. Main thread.
class PermissionExplainer : public QObject {
    Q_OBJECT
public:
    static PermissionExplainer& shared();

    // `openSettings` runs when the user chooses to open the settings.
    explicit PermissionExplainer(std::function<void()> openSettings, QObject* parent = nullptr);
    ~PermissionExplainer() override;

    void show();

    // The window while it exists (shown, or closed with its close button).
    QWidget* window() const { return explainerWindow; }

private:
    void dismiss();

    std::function<void()> openSettings;
    QPointer<QWidget> explainerWindow;
};
