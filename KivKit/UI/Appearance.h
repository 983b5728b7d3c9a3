#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

#include <QDBusMessage>
class QWidget;

// Light or dark appearance: the desktop's colour-scheme preference (the freedesktop portal's
// "org.freedesktop.appearance" "color-scheme" setting), else the application palette's lightness.
// A window (or any widget) may fix its own scheme; widgets inside it draw in that scheme.
class Appearance : public QObject {
    Q_OBJECT
public:
    enum class Scheme { light, dark };

    // Created on first use on the main thread; asks the portal once and then follows its changes.
    static Appearance& shared();

    Scheme systemScheme() const;
    bool isDark() const { return systemScheme() == Scheme::dark; }

    // The portal's value: 1 prefers dark, 2 prefers light, anything else leaves the choice to the
    // palette. Repaints every window when the outcome changes.
    void applyDesktopPreference(uint colorScheme);

    // Fixes the scheme of `widget` and everything inside it; none follows the system again.
    static void setScheme(QWidget* widget, std::optional<Scheme> scheme);
    // The scheme that `widget` draws in: the nearest fixed scheme up its parents, else the system's.
    static Scheme schemeFor(const QWidget* widget);
    static bool isDark(const QWidget* widget) { return schemeFor(widget) == Scheme::dark; }
    // The scheme of the widget whose paint event runs now (a menu drawing its icons), else the
    // system's: what is drawn on demand without knowing its widget takes the widget's scheme.
    static Scheme paintingScheme();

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

    std::optional<Scheme> desktopPreference;
    // The last widget that got a paint event (main thread only).
    QPointer<QWidget> painting;
};
