#pragma once

// The engine's cache and collaborators, shared by its two source files. Not for other code.
#include "KivCapture/CaptureEngine.h"

#include <QObject>

struct CaptureEngine::Private {
    // Guards everything below but `observer`; never held across a fetch or a grab.
    mutable std::mutex lock;
    std::shared_ptr<ScreenSource> source;
    Clock clock;
    std::function<void()> screenChangeHandler;

    QHash<quint32, ContentDisplay> displays;
    QList<quint32> displayOrder;
    QList<ContentApplication> ownApps;
    QList<WindowInfo> windows;
    struct Applied {
        ShareableContent content;
        double at = 0;
    };
    std::optional<Applied> lastContent;
    bool warmedCapture = false;

    // Receives Qt's screen notifications on the main thread.
    std::unique_ptr<QObject> observer;

    struct Snapshot {
        std::shared_ptr<ScreenSource> source;
        QHash<quint32, ContentDisplay> displays;
        QList<ContentApplication> ownApps;
    };

    void observeScreens(const std::shared_ptr<CaptureEngine>& engine);
    double now() const;
    Snapshot snapshot() const;
    std::optional<ShareableContent> fetch(bool onScreenWindowsOnly) const;

    static CaptureRequest wholeDisplayRequest(
        const ScreenTarget& target, const QList<ContentApplication>& own, const QList<quint32>& excepted);
    FrozenImages grabDisplays(const QList<ScreenTarget>& targets, const Snapshot& snap, bool excludeOwn,
        const QSet<quint32>& keepWindowIDs) const;
};
