#pragma once

// A screen source for engine tests: it serves a content and images that the test sets up, records
// every request, and can be told to fail. Put it into an engine with CaptureEngine::create(double)
// or into the shared engine with CaptureEngine::shared().setSource(double).
#include "KivCapture/ScreenSource.h"

#include <QColor>
#include <QSet>

#include <atomic>
#include <functional>
#include <mutex>

class EngineScreenSourceDouble : public ScreenSource {
public:
    std::optional<ShareableContent> fetchContent(bool onScreenWindowsOnly) override;
    QList<RawWindowEntry> windowList() override;
    std::vector<QImage> capture(const std::vector<CaptureRequest>& requests) override;

    // ---- Set up -----------------------------------------------------------------------------
    void setContent(const ShareableContent& content);
    // The content of a fetch with onScreenWindowsOnly false (defaults to the same content).
    void setAllWindowsContent(const std::optional<ShareableContent>& content);
    void setWindowList(const QList<RawWindowEntry>& list);
    void setFetchFails(bool fails);
    // Images of these displays fail the next `times` grabs each (−1: always).
    void failDisplay(quint32 displayID, int times = -1);
    // Window grabs return this image instead of one of the configured size.
    void setWindowImage(std::function<QImage(const CaptureRequest&)> make);
    // Runs at the start of every fetch, on the fetching thread (to hold a fetch at that point).
    void setFetchHook(std::function<void()> hook);

    // ---- What happened ----------------------------------------------------------------------
    int fetchCount() const;
    QList<bool> fetchArguments() const; // onScreenWindowsOnly of each fetch
    std::vector<std::vector<CaptureRequest>> captureCalls() const;
    int captureCount() const;
    void clearRecords();

    // The colour a display's images are filled with.
    static QColor colorOf(quint32 displayID);

    // A display, an application and a window in one line each, for building contents.
    static ContentDisplay display(quint32 id, const QRectF& frame);
    static ContentApplication application(qint64 pid, const QString& name = QStringLiteral("App"));
    static ContentWindow window(
        quint32 id, const QRectF& frame, qint64 pid, std::optional<QString> title = {});

private:
    mutable std::mutex mutex;
    ShareableContent content;
    std::optional<ShareableContent> allWindowsContent;
    QList<RawWindowEntry> rawList;
    bool fetchFails = false;
    QHash<quint32, int> failures;
    std::function<QImage(const CaptureRequest&)> windowImage;
    std::function<void()> fetchHook;
    QList<bool> fetches;
    std::vector<std::vector<CaptureRequest>> captures;
};
