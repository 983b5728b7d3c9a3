#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <functional>

class QColorDialog;

// The one link between the editors and the shared colour panel: the newest client wins, and only
// that client's own detach (or its disappearance) ends the link. Main thread only.
class ColorPanelBridge : public QObject {
    Q_OBJECT
public:
    static ColorPanelBridge& shared();

    // Shows the panel at `color` (alpha included) without reporting it, and sends each later
    // change to `callback` while `owner` lives.
    void attach(const QColor& color, QObject* owner, std::function<void(const QColor&)> callback);
    // Ends the link only when `owner` is the client served now.
    void detach(QObject* owner);

    bool isAttached() const { return attached; }
    QObject* owner() const { return client; }
    // The shared panel, made on first use.
    QColorDialog* panel();

private:
    ColorPanelBridge() = default;
    void changed(const QColor& color);
    void forget();

    QPointer<QColorDialog> dialog;
    QPointer<QObject> client;
    bool attached = false;
    std::function<void(const QColor&)> callback;
};
