#pragma once

#include "KivFloat/PinWindow/PinWindow.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

// The pinned images: numbers them (a number is never given twice while the program runs), opens
// one pin window per image under the pointer, keeps the open ones and posts
// "KivFloatPinsDidChange" when one opens, closes or locks and when the language changes.
// Main thread; pin() may be called from any thread.
class PinManager : public QObject {
    Q_OBJECT
public:
    struct Environment {
        PinWindow::Environment window;
        // The visible frame of the screen under the pointer.
        std::function<QRectF()> visibleFrame;
        // Called after a pin came up (the thumbnail cards go back above it).
        std::function<void()> raised;
    };

    static PinManager& shared();
    explicit PinManager(Environment environment, QObject* parent = nullptr);

    void pin(const QImage& image, double scale);
    void closeAll();
    void windowClosed(PinWindow* window);
    void postChange();

    struct Entry {
        QUuid id;
        QString title;
    };
    QList<Entry> list() const;
    void close(const QUuid& id);
    bool isLocked(const QUuid& id) const;
    void setLocked(const QUuid& id, bool locked);
    void setOpacity(const QUuid& id, double opacity);
    void bringToFront(const QUuid& id);
    std::optional<std::pair<QImage, double>> image(const QUuid& id) const;

    QList<PinWindow*> windows() const;
    int counter() const { return lastNumber; }

private:
    PinWindow* find(const QUuid& id) const;

    Environment env;
    QList<QPointer<PinWindow>> open;
    int lastNumber = 0;
};
