#pragma once

#include "KivKit/Shot/Shot.h"
#include "KivPlus/Frames/FrameSettings.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class EditorWindowController;
class UserDefaults;

// The device-frames tool of one editor window: the shots to frame, the guessed device, the
// settings kept in step with their stored copy, a live preview rendered on the pool, and the
// finished store image saved or opened as a new shot. Main thread.
class FramesModel : public QObject {
    Q_OBJECT
public:
    static constexpr int previewWidth = 500;

    FramesModel(EditorWindowController& editor, UserDefaults& store, QObject* parent = nullptr);
    explicit FramesModel(EditorWindowController& editor, QObject* parent = nullptr);

    const ShotPtr& shot() const { return rendered; }
    const QImage& source() const { return rendered->image; }
    const QList<QImage>& others() const { return otherImages; }
    DeviceKind detected() const { return detectedKind; }
    const FrameSettings& settings() const { return current; }
    const QImage& preview() const { return previewImage; }

    // Publishes, stores and renders a new preview.
    void setSettings(const FrameSettings& settings);
    void refreshPreview();

    // The finished image at full size as a new shot; none when it cannot be drawn.
    ShotPtr composeShot() const;
    // Writes the store image into the save folder under a new name, reveals and reports it.
    void save();
    // The size Save would write: exact for store sizes, estimated from the preview for "fit" (empty
    // until a preview of the current settings has arrived).
    QString sizeLabel() const;

    static double previewScale(StoreSize output);
    static QString deviceLabel(DeviceKind device);
    // "<title> <device> <w>x<h>.png", the title made safe for a file name.
    static QString fileName(const QString& title, DeviceKind device, QSize size);

    // Shows a saved file in the file manager.
    std::function<bool(const QString&)> reveal;

signals:
    void changed();

private:
    QPointer<EditorWindowController> editor;
    UserDefaults& store;
    ShotPtr rendered;
    QList<QImage> otherImages;
    DeviceKind detectedKind = DeviceKind::phone61;
    FrameSettings current;
    QImage previewImage;
    FrameSettings previewSettings; // what the preview shows
    // Only the newest render may publish: an older, slower one is dropped.
    quint64 previewGeneration = 0;
};
