#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QKeyEvent;
class QShortcut;

// The window of every extra tool: a titled top-level window (the window manager draws its title
// bar) named by its tool's identifier, drawn in the editor's appearance. A tool window is opened
// once per identifier; asking again brings the open one forward with new content. Main thread.
class PlusWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the window of `identifier` with `root` as its whole content at `width` × `height`
    // logical pixels, centred on the screen; or, when that window is open, replaces its content,
    // size and title and brings it forward where it stands. The window takes `root`.
    static PlusWindow* present(const QString& identifier, const QString& title, bool resizable, QWidget* root,
        int width, int height);
    // The windows opened through present and not closed since, in opening order.
    static const QList<PlusWindow*>& openWindows();
    // The open window of `identifier`, or null.
    static PlusWindow* find(const QString& identifier);

    QString identifier() const { return objectName(); }
    QWidget* content() const { return root; }

    // Runs once when the window closes, whichever way; a tool that closes its window itself and
    // wants no call clears it first.
    std::function<void()> onClose;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PlusWindow(const QString& identifier, bool resizable);
    void setContent(QWidget* widget, int width, int height);
    void applyAppearance();
    void bringForward();
    // The content's enabled shortcut, on a shown widget, that the key presses; or null.
    QShortcut* toolShortcut(const QKeyEvent& key) const;

    static QList<PlusWindow*>& list();

    bool resizableWindow = true;
    QPointer<QWidget> root;
};
