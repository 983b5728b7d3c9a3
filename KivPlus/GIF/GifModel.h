#pragma once

#include "KivPlus/GIF/GifStyle.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EditorWindowController;
class UserDefaults;

// The before/after GIF of one editor window: the annotated shot ("after", rendered once), the
// image shown before it, the transition and the hold time, and the save. Main thread; the save's
// drawing and encoding run on a pool thread with their own copies.
class GifModel : public QObject {
    Q_OBJECT
public:
    static inline const QString styleKey = QStringLiteral("KivPlus.gif.style");
    static inline const QString holdKey = QStringLiteral("KivPlus.gif.hold");

    // Settings come from `store` and go back to it on every change.
    GifModel(EditorWindowController& editor, UserDefaults& store, QObject* parent = nullptr);
    explicit GifModel(EditorWindowController& editor, QObject* parent = nullptr);

    const QImage& before() const { return beforeImage; }
    const QImage& after() const { return afterImage; }
    const QString& beforeName() const { return beforeSource; }
    GifStyle style() const { return chosenStyle; }
    double hold() const { return holdSeconds; }
    bool busy() const { return saving; }

    void setStyle(GifStyle style);
    void setHold(double seconds);
    // A decodable image file becomes the before image, named by its file name; anything else
    // changes nothing.
    bool useBeforeFile(const QString& path);

    // Writes the GIF into the save folder under a new name, reveals it and reports it; `onDone`
    // runs after a successful save only (also when the model has gone by then).
    void save(std::function<void()> onDone);

    double previewProgress(double t) const;

    // Shows a saved file in the file manager; the save takes the one set when it starts.
    std::function<bool(const QString&)> reveal;

    // "<title> before-after.gif" with the title made safe for a file name.
    static QString fileName(const QString& title);
    static GifStyle storedStyle(const UserDefaults& store);
    static double storedHold(const UserDefaults& store);

signals:
    void changed();

private:
    QPointer<EditorWindowController> editor;
    UserDefaults& store;
    QImage afterImage;
    QImage beforeImage;
    QString beforeSource;
    GifStyle chosenStyle = GifStyle::wipe;
    double holdSeconds = 1.2;
    bool saving = false;
};
