#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QPalette>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

// Light or dark appearance: the desktop's colour-scheme preference (the freedesktop portal's
// "org.freedesktop.appearance" "color-scheme" setting), else the desktop palette's lightness.
// The application may choose a scheme of its own for all its windows; a window (or any widget)
// may still fix its own, and widgets inside it draw in that scheme.
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { light, dark };

    // Created on first use on the main thread; asks the portal once and then follows its changes.
    static Appearance& shared();

    // The desktop's scheme.
    Scheme systemScheme() const;
    bool isDark() const { return systemScheme() == Scheme::dark; }

    // The scheme the application chose for its windows (none: the desktop's). Qt's own widgets
    // and dialogs (message boxes, file, colour and print dialogs, text fields, menus) take a
    // palette of that scheme.
    void setChosenScheme(std::optional<Scheme> scheme);
    // The chosen scheme, else the desktop's: what a widget without a scheme of its own draws in.
    Scheme appScheme() const;

    // The portal's value: 1 prefers dark, 2 prefers light, anything else leaves the choice to the
    // palette. Repaints every window when the outcome changes.
    void applyDesktopPreference(uint colorScheme);

    // Fixes the scheme of `widget` and everything inside it; none follows the system again.
    static void setScheme(QWidget* widget, std::optional<Scheme> scheme);
    // The scheme that `widget` draws in: the nearest fixed scheme up its parents, else the
    // application's.
    static Scheme schemeFor(const QWidget* widget);
    static bool isDark(const QWidget* widget) { return schemeFor(widget) == Scheme::dark; }
    // The scheme of the widget whose paint event runs now (a menu drawing its icons), else the
    // application's: what is drawn on demand without knowing its widget takes the widget's scheme.
    static Scheme paintingScheme();

    // Runs `recolor` whenever the scheme `widget` draws in changes (its own, a parent's, the
    // application's or the desktop's), after the change: for colours a widget keeps (palettes,
    // style sheets) rather than resolving them while it paints. Lives as long as `widget`.
    static void follow(QWidget* widget, std::function<void()> recolor);

signals:
    void changed();

public slots:
    // The portal's change signal (a D-Bus signal reaches public slots only).
    void onPortalSettingChanged(const QDBusMessage& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Appearance();
    void askPortal();
    void publishIfChanged(Scheme before);
    // Gives Qt's own widgets the palette of the application's scheme.
    void applyPalette();
    // Tells the followers whose scheme changed.
    static void notifyFollowers();

    std::optional<Scheme> desktopPreference;
    std::optional<Scheme> chosen;
    // The palette the desktop gave the application, kept while ours stands in for it.
    QPalette desktopPalette;
    bool ownPalette = false;
    bool installingPalette = false;
    // The last widget that got a paint event (main thread only).
    QPointer<QWidget> painting;
};
