#pragma once

#include "KivShell/Home/HomeCaptureTiles.h"

#include <QWidget>

#include <functional>

class AppSettings;
class HomeModel;
class HomeRecentBlock;
class HomeTipCard;
class KivMascotView;
class QLabel;

// The Home window's content at its fixed 820 × 654: header, status block, capture tiles and the
// recent block on the left, what's new and the tip on the right, the footer along the bottom. It
// is rebuilt whole when the interface language changes.
class HomeView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> close;
        std::function<void(std::function<void()>)> closeThenRun;
        std::function<bool(bool)> setLaunchAtLogin; // empty: the desktop's autostart entry
        std::function<void()> showPermissionHelp; // empty: onboarding at its permission step
    };

    HomeView(HomeModel& model, HomeShortcutEditing editing, Actions actions, AppSettings& settings,
        QWidget* parent = nullptr);

    static constexpr int fixedWidth = 820;
    static constexpr int fixedHeight = 654;

    // The status block's second row title for the current settings.
    static QString afterCaptureLine(const AppSettings& settings);

    HomeCaptureTiles* captureTiles() const { return tiles; }
    // Whether a change of this settings key shows in the view (its status rows, the footer switch).
    static bool showsSetting(const QString& key);
    HomeRecentBlock* recentBlock() const { return recent; }
    HomeTipCard* tipCard() const { return tip; }
    // Repaints what follows the settings, the permission and the shortcuts.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    QWidget* buildHeader();
    QWidget* buildStatus();
    QWidget* buildFooter();

    HomeModel& model;
    HomeShortcutEditing editing;
    Actions actions;
    AppSettings& settings;
    QWidget* content = nullptr;
    HomeCaptureTiles* tiles = nullptr;
    HomeRecentBlock* recent = nullptr;
    HomeTipCard* tip = nullptr;
    KivMascotView* mascot = nullptr;
    QWidget* status = nullptr;
    QWidget* footer = nullptr;
};
