#pragma once

#include "KivKit/Shot/SensitiveHit.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

#include "KivEditor/EditorWindow/EditorWindowController.h"

// One review of a check's hits: which of them to cover, and the upload answer it took over from
// the bar, given at most once. Main thread.
class SensitiveReviewModel : public QObject {
    Q_OBJECT
public:
    using Cover = std::function<void(const QList<SensitiveHit>&, EditorWindowController&)>;
    SensitiveReviewModel(EditorWindowController* editor, QImage image, QList<SensitiveHit> hits,
        std::function<void(bool)> beforeUpload, Cover cover, QObject* parent = nullptr);

    const QImage& image() const { return shown; }
    const QList<SensitiveHit>& hits() const { return found; }
    const QSet<int>& chosen() const { return picked; }
    bool hasPendingUpload() const { return static_cast<bool>(beforeUpload); }
    EditorWindowController* editor() const { return target; }

    void toggle(int index);
    // Covers the chosen hits in ascending order when asked, then answers the pending upload: true,
    // or false when covering was asked and the editor has gone.
    void finish(bool cover);
    // The window closed any other way: the pending upload is dropped.
    void cancelPending();

    static QString kindName(SensitiveHit::Kind kind);

signals:
    void chosenChanged();
    // The reviewed editor went away; the review ends.
    void editorGone();

private:
    QPointer<EditorWindowController> target;
    QImage shown;
    QList<SensitiveHit> found;
    QSet<int> picked;
    std::function<void(bool)> beforeUpload;
    Cover coverHits;
};
