#pragma once

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/RecentTextItem.h"
#include "KivKit/UI/SVGPiece.h"
#include "KivShell/History/HistoryEntry.h"
#include "KivShell/MenuRows/MenuRows.h"
#include "Platform/MainQueue.h"

#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HUDPanel;
class QFileDialog;
class QMenu;
class QMimeData;
class QScreen;
class QSystemTrayIcon;

// The age of a date for a menu row: "now", then whole minutes, hours and days, then the short
// date ("Mar 4" / "4/3") from a week on. A date in the future reads "now".
QString relativeAgeText(const QDateTime& date, const QDateTime& now);
QString relativeAgeText(const QDateTime& date);

// The tray icon, its glyph that follows the capture state, and its menu: Vantle's own menu of
// custom-drawn rows, built afresh at every opening from the current language, settings,
// permissions, shortcuts, history and update state. A click on the icon (either button) pops the
// menu up; no native context menu is set, since tray hosts that export menus over D-Bus drop the
// custom rows. It also takes images into the editor (the open panel, and the drop decision that a
// window accepting drops uses) and shows the hint bubble that points at the icon. Main thread.
class StatusMenuController : public QObject {
    Q_OBJECT
public:
    // One row of a menu as built at an opening: what the menu shows and does, before any view
    // exists, so that the content can be read without a display.
    struct Menu;
    struct Row {
        enum class Kind {
            header, // the mascot, the product name and the status line
            command, // an icon, a title and a trailing mark
            separator,
            caption, // a small upper-case section title
            strip, // the recent shots
            choice, // a plain checkable item drawn by the menu itself
        };
        using Trailing = MenuRowView::Trailing;

        Kind kind = Kind::command;
        // The command's title, the caption's text or the header's status line.
        QString title;
        KivMood mood = KivMood::ready;
        QList<SVGPiece> icon;
        // Drawn in red over the icon.
        QList<SVGPiece> redPieces;
        Trailing trailing = Trailing::none();
        bool muted = false;
        bool enabled = true;
        bool checked = false;
        // The row view's frame; it follows the menu's width.
        QSize size;
        // The key that chooses the row while the menu is open; empty for none.
        QKeySequence key;
        QString toolTip;
        // Runs once the menu has closed; rows with a submenu have none. The strip's "show all".
        std::function<void()> action;
        std::shared_ptr<Menu> submenu;
        // The strip's shots, newest first, and what a click on one does.
        QList<HistoryEntry> entries;
        std::function<void(const HistoryEntry&)> openEntry;

        static Row separator(int width);
        // Starts a capture and lets the "After capture" setting decide what follows.
        static std::function<void()> startCapture(CaptureMode mode);
    };
    struct Menu {
        int minimumWidth = 0;
        QList<Row> rows;
    };

    // Where the menu reads its state and sends the commands that lead out of the shell. The
    // defaults reach the shared services of this build; an empty entry is a module not in the build
    // (its row reads nothing or its command does nothing).
    struct Services {
        std::function<bool()> screenCaptureGranted;
        // The version of an available update; none while no update is known.
        std::function<std::optional<QString>()> availableUpdate;
        std::function<void()> openDownload;
        // Onboarding at its screen-capture step.
        std::function<void()> showPermissionStep;
        // Onboarding's hub hooks, installed with the icon.
        std::function<void()> installOnboardingHooks;
        // Checks for updates when the last check is older than the interval.
        std::function<void(double seconds)> checkUpdatesIfDue;
        std::function<std::optional<KeyCombo>(HotkeyAction)> combo;
        // The newest history entries, newest first, as held in memory.
        std::function<QList<HistoryEntry>()> recentHistory;
        std::function<int()> todayCount;
        std::function<bool(const HistoryEntry&)> resolveFile;
        std::function<bool(const HistoryEntry&)> openHistoryEntry;
        std::function<bool()> launchAtLoginEnabled;
        std::function<bool(bool on)> setLaunchAtLogin;
        // Mirrors the login status into the setting when they differ.
        std::function<void()> syncLaunchAtLogin;
        std::function<void(std::optional<QString> tab)> showHome;
        std::function<void(std::optional<QString> query)> showSearch;
        std::function<void()> showUploads;
        std::function<void(std::optional<QString> page)> showSettings;
        std::function<void()> quit;
        // The pixels per point of the main screen; none without one.
        std::function<std::optional<double>()> mainScreenScale;
    };

    static StatusMenuController& shared();
    explicit StatusMenuController(QObject* parent = nullptr);
    ~StatusMenuController() override;

    Services services;

    // --- The icon ---
    // Places the icon in the tray with the current glyph, before its menu exists; once. The launch
    // docks it as early as it may, since the tray host takes a while to embed it.
    void dock();
    // Docks the icon when nothing did yet and gives it its menu and its click; once.
    void install();
    // What standard error says once when no tray host shows the icon, in the interface language.
    static QString noTrayText();
    QSystemTrayIcon* item() const;
    // The capture state: busy or counting down, and the seconds left. Redraws the glyph only.
    void setState(bool active, std::optional<int> countdown);
    bool isActive() const { return active; }
    std::optional<int> countdownSeconds() const { return countdown; }
    // Opens the menu as a click on the icon does.
    void openMenu();
    QMenu* menu() const;

    // --- The menu ---
    // Just before the menu opens: the hint goes, and the menu is built afresh.
    void menuNeedsUpdate(QMenu* menu);
    // Empties `menu` and fills it with the status menu's rows.
    void rebuildMenu(QMenu* menu);
    // The status menu's rows as of now.
    Menu statusMenuModel();
    QString statusLine() const;
    KivMood headerMood() const;
    // Builds and lays out the whole menu once in a throw-away menu.
    void prewarm();

    // --- Submenus ---
    Menu moreMenu();
    Menu timerMenu();
    // The newest recent texts first.
    Menu recentTextMenu(const QList<RecentTextItem>& items);
    // Stores the timer seconds and starts a timed capture.
    void chooseTimer(int seconds);
    static constexpr int timerChoices[] = { 3, 5, 10 };
    static constexpr int timerWidth = 180;

    // --- Images from outside ---
    // The local image files and editor documents among a drag's links, in its order; other links
    // are left out. (Tray icons take no drops on these desktops: a window that does uses these.)
    static QStringList draggedFileURLs(const QMimeData& data);
    // A copy when the drag carries PNG or TIFF data or accepted files, else nothing.
    static Qt::DropAction draggingEntered(const QMimeData& data);
    // Opens the dragged files, else a new shot of the dragged PNG or TIFF data; whether it took
    // the drop.
    bool performDragOperation(const QMimeData& data);
    // Whether a path is an image file or an editor document.
    static bool isAcceptedFile(const QString& path);
    // Shows the open panel for images and editor documents, without blocking; the chosen files
    // open in the editor.
    QFileDialog* openImagePanel();

    // --- Hint bubble ---
    // Shows the bubble that points at the icon for that long. Any thread.
    void showHint(double seconds);
    void presentHint(double seconds);
    void hideHint();
    void fadeOutHint();
    // The icon's rectangle on screen; none when the tray host does not tell.
    std::optional<QRect> hintAnchor() const;
    HUDPanel* hint() const;

    static constexpr double hintFadeInSeconds = 0.18;
    static constexpr double hintFadeOutSeconds = 0.25;
    static constexpr double updateCheckInterval = 21600;

private:
    struct KeyEquivalent {
        QKeySequence key;
        Row::Trailing trailing = Row::Trailing::none();
    };
    KeyEquivalent hotkeyEquivalent(HotkeyAction action) const;
    static KeyEquivalent fixedEquivalent(QChar character);
    Row commandRow(const QString& title, const QList<SVGPiece>& icon, QSize size) const;
    Row hotkeyRow(const QString& title, const QList<SVGPiece>& icon, QSize size, HotkeyAction action) const;
    std::optional<HistoryEntry> latestReachableEntry() const;
    void appendStrip(Menu& menu);
    void endTracking();
    void fillMenu(QMenu* target, const Menu& model);
    void popUp(QMenu* target);
    QScreen* hintScreen(const std::optional<QRect>& anchor) const;

    QPointer<QSystemTrayIcon> trayIcon;
    QPointer<QMenu> statusMenu;
    bool active = false;
    std::optional<int> countdown;
    QPointer<HUDPanel> hintPanel;
    MainQueue::WorkItem hintWork;
};
