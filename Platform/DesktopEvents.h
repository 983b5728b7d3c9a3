#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The desktop's events that call for the capture path to be warmed again, gathered from where
// Linux tells them:
// - wake: logind's PrepareForSleep(false) on the system bus;
// - screensWake: the screen saver ending (org.freedesktop.ScreenSaver ActiveChanged(false) on the
//   session bus) and screens added, removed or resized (RandR, through Qt's screens);
// - sessionActive: logind's session of this process becoming active again (a user switch back);
// - applicationActivated: another program's window becoming the active one (_NET_ACTIVE_WINDOW
//   now names a window of another process);
// - spaceChanged: a switch of virtual desktop (_NET_CURRENT_DESKTOP).
// Main thread; needs the GUI application for the X11 and screen events.
class DesktopEvents : public QObject {
    Q_OBJECT
public:
    enum class Event { wake, screensWake, sessionActive, applicationActivated, spaceChanged };

    explicit DesktopEvents(QObject* parent = nullptr);
    ~DesktopEvents() override;

signals:
    void occurred(DesktopEvents::Event event);

private slots:
    void sleepPrepared(bool sleeping);
    void screenSaverChanged(bool active);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&);

private:
    class X11Filter;
    void observeBuses();
    void observeScreens();
    void activeWindowChanged();

    std::unique_ptr<X11Filter> filter;
    std::optional<qint64> activeProcess;
    std::optional<quint64> activeWindow;
};
