#pragma once

// Pieces of a real desktop for X server tests: a known pattern painted as the desktop
// background by another X client, monitors laid out with RandR, and windows of other programs.
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>

namespace TestDesktop {

// The colour of root pixel (x, y) while a Background lives, and the pattern of an area.
QRgb patternAt(int x, int y);
QImage pattern(const QRect& area);

// Where two images differ first ("" when they are equal), for a readable failure.
std::string firstDifference(const QImage& actual, const QImage& expected);

// Another X client paints the pattern as the desktop background for its lifetime.
class Background {
public:
    Background();
    ~Background();
    QSize rootSize() const { return size; }

private:
    QSize size;
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// RandR monitors laid over the root window for the lifetime of the object; the first is primary.
// Waits until Qt reports exactly these screens.
class Monitors {
public:
    explicit Monitors(const QList<QRect>& rects);
    ~Monitors();
    bool ready() const { return ok; }

private:
    QStringList names;
    bool ok = false;
};

// A window of another program (xmessage) at a root position, with the window manager's frame.
class PeerWindow {
public:
    PeerWindow(const QString& title, const QRect& geometry);
    ~PeerWindow();
    bool ready() const { return window != 0; }
    quint64 id() const { return window; }
    qint64 pid() const;
    // Sets a 32-bit cardinal property on the window, as another program would.
    void setCardinal(const char* property, quint32 value);
    void removeProperty(const char* property);
    // Sets an atom property (such as the window type) on the window.
    void setAtom(const char* property, const char* value);

private:
    QProcess process;
    quint64 window = 0;
};

// Another X client holding key grabs on the root window, as another program on the desktop would.
class KeyGrabber {
public:
    KeyGrabber();
    ~KeyGrabber();
    // True when the server let this client grab the combination.
    bool grab(quint8 keycode, quint16 modifiers);
    // Gives the grab up and waits until the server has done so.
    void ungrab(quint8 keycode, quint16 modifiers);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// Keys pressed by one X client through XTest, as a hand presses them: the modifiers down, 30 ms, the
// key down, held, then the key's and the modifiers' releases together in one flush (a hand lifts
// both at once). This process's events are handled while the keys are held.
class Hand {
public:
    Hand();
    ~Hand();
    bool ready() const;
    void chord(const QList<quint8>& modifierKeycodes, quint8 keycode, std::chrono::milliseconds hold);
    // One key down and up again after `hold`.
    void tap(quint8 keycode, std::chrono::milliseconds hold = std::chrono::milliseconds(60));

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

// Runs a program and waits for it; its exit code.
int run(const QString& program, const QStringList& arguments);

// Runs xdotool with the arguments while this process's events are handled (a drag or a prompt runs
// a loop of its own); whether it succeeded.
bool xdotool(const QStringList& arguments);

// Presses the keys (xdotool names, modifiers first) as a person does: down in order, held for
// `hold`, up in reverse order. This process's events are handled meanwhile, so a window that takes
// the keyboard on the press gets the release, as it would on a desktop. Whether xdotool succeeded.
bool holdKeys(const QStringList& keys, std::chrono::milliseconds hold = std::chrono::milliseconds(150));

} // namespace TestDesktop
