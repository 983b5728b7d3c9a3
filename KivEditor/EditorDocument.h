#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/DocumentBounds.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/Shot/Shot.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class EditorDocument;
using EditorDocumentPtr = std::shared_ptr<EditorDocument>;

// What one editor window edits: the shot's base image, the annotations over it, pasted images and
// a beautify decoration, with undo and redo. Every change follows one pattern: take the current
// State, change a copy, and only when it differs apply it and commit the previous State.
// Main thread only. Images are compared by identity (shared pixel data), never by content.
class EditorDocument : public QObject, public std::enable_shared_from_this<EditorDocument> {
    Q_OBJECT
public:
    // A beautified background rendered around the original: `offset` is where the original's
    // top-left corner lies in `decorated`; `info` holds the decorating tool's settings.
    struct Decoration {
        QImage original;
        QImage decorated;
        QPointF offset;
        QByteArray info;
    };

    // One point of the history. Copying a State copies no pixels.
    struct State {
        QImage base;
        QList<Annotation> annotations;
        QHash<QUuid, QImage> images;
        std::optional<Decoration> decoration;

        // Same base object, equal annotations, the same pasted-image ids and the same decorated
        // object (or both undecorated).
        static bool isSame(const State& a, const State& b);
    };

    // Everything a package write needs, taken on the main thread and safe to hand to any queue.
    struct SaveSnapshot {
        QImage base;
        double scale = 1;
        QDateTime date;
        ShotContext context;
        std::optional<QRectF> sourceRect;
        bool hasAlpha = false;
        QList<Annotation> annotations;
        QHash<QUuid, QImage> images;
        int version = 0;
    };

    // Why a package could not be read or written.
    struct FileError {
        enum class Code { fileSystem, notADocument, missingImage, tooLarge };
        Code code = Code::fileSystem;
        // The system's own words for a file-system failure; what is over the bounds for tooLarge.
        QString systemMessage;

        // The text shown to the user, picked for the interface language when read.
        QString description() const;
    };

    // Growing operations cap each side at this many points (× the shot's scale in pixels).
    static constexpr double maxCanvasSide = 6000;
    // Posted with the document (a QObject*) after every apply and every recorded step.
    static inline const QString didChangeNotification = QStringLiteral("KivEditorDocumentDidChange");

    static EditorDocumentPtr create(ShotPtr shot, QList<Annotation> annotations = {},
        QHash<QUuid, QImage> images = {}, KitClock& clock = KitClock::system());
    EditorDocument(ShotPtr shot, QList<Annotation> annotations, QHash<QUuid, QImage> images, KitClock& clock);

    const ShotPtr& shot() const { return shotRef; }
    const QImage& base() const { return shotRef->image; }
    const QList<Annotation>& annotations() const { return annotationList; }
    const QHash<QUuid, QImage>& images() const { return imageTable; }
    const std::optional<QString>& documentURL() const { return url; }
    void setDocumentURL(std::optional<QString> value) { url = std::move(value); }
    bool isDirty() const { return dirty; }
    int version() const { return versionCount; }
    int baseVersion() const { return baseVersionCount; }
    // The stored decoration while its decorated image is still the base; none otherwise.
    std::optional<Decoration> decoration() const;
    const std::optional<Decoration>& storedDecoration() const { return decorationValue; }

    QSizeF pixelSize() const;
    bool canUndo() const { return !undoStates.isEmpty(); }
    bool canRedo() const { return !redoStates.isEmpty(); }
    const QList<State>& undoStack() const { return undoStates; }
    const QList<State>& redoStack() const { return redoStates; }
    void markClean();

    std::function<void()> onChange;
    std::function<void()> onLiveChange;

    // --- Edit primitives ---
    State currentState() const;
    // Makes `state` current, unless it takes the document past one of DocumentBounds: then the
    // change is dropped and a toast says what a document holds at most, so that whatever the
    // editor saves opens again. Undo and redo go back to states the document held, unchecked.
    void apply(const State& state);
    void commit(const State& before, const std::optional<QString>& coalesceKey = std::nullopt);
    void applyLive(const State& state);
    void setAnnotationsLive(const QList<Annotation>& annotations);
    // The bound that `state` would take the document past, if any.
    std::optional<DocumentBounds::Limit> boundPassedBy(const State& state) const;
    std::optional<DocumentBounds::Limit> boundPassedBy(const QList<Annotation>& annotations) const;
    // Says in a toast what a document holds at most. Main thread.
    static void reportBound(DocumentBounds::Limit limit);
    // Puts back the State from before a live drag, with the unsaved-changes flag it had then, so
    // a cancelled drag leaves nothing to save.
    void cancelLive(const State& before, bool wasDirty);
    void renumberCounters();
    // The edit pattern around `change`: nothing happens when the changed copy is the same.
    // Returns whether a change was applied.
    bool edit(
        const std::function<void(State&)>& change, const std::optional<QString>& coalesceKey = std::nullopt);

    // --- Annotation list ---
    void add(const Annotation& annotation);
    void deleteAnnotations(const QSet<QUuid>& ids);
    void updateAnnotation(
        const Annotation& annotation, const std::optional<QString>& coalesceKey = std::nullopt);
    void arrange(const QSet<QUuid>& ids, bool forward);
    void moveCounter(const QUuid& counterID, int target);
    int nextCounterNumber() const;
    void undo();
    void redo();

    // --- Image operations ---
    void crop(const QRectF& rect);
    void rotate90(bool clockwise);
    void resizeImage(double width, double height);
    void expandCanvas(double top, double left, double bottom, double right);
    void appendCapture(const QImage& image, bool below);
    // The new image annotation's id; a null id when the document cannot hold the image.
    QUuid pasteImage(const QImage& image);
    void addRedactions(const QList<QRectF>& rects, RedactStyle style);
    // Adds the annotation on top, first growing the canvas (when `grow`) so that it fits; the
    // caller's copy is moved with everything else. Returns that shift.
    QPointF addGrowingCanvas(Annotation& annotation, bool grow);
    void mergeIntoImage();
    QImage renderFlattened() const;
    void setDecoration(const QImage& image, const std::optional<QString>& coalesceKey,
        const std::optional<Decoration>& decoration, double dx, double dy);
    void reapplyDecoration(State& state, const QByteArray& info) const;

    // Installed once by the decorating tool: renders `info` around the original at `scale`.
    using Redecorate = std::function<std::optional<std::pair<QImage, QPointF>>(
        const QImage& original, bool hasAlpha, const QByteArray& info, double scale)>;
    static Redecorate redecorate;
    // The flattened render of a base and its annotations.
    struct FlattenRequest {
        QImage base;
        QList<Annotation> annotations;
        QHash<QUuid, QImage> images;
        double pointScale = 1;
        bool unitPx = false;
    };
    static std::function<QImage(const FlattenRequest&)> flattener;

    // --- Packages ---
    SaveSnapshot makeSaveSnapshot() const;
    enum class FilePermissions { standard, ownerOnly };
    // Writes a complete package at `destination`, replacing what is there in one step. Any
    // thread; writes to one destination run one after another. None on success.
    static std::optional<FileError> writePackage(const SaveSnapshot& snapshot, const QString& destination,
        FilePermissions permissions = FilePermissions::standard);
    // Writes in the background and reports on the main queue.
    void saveAsync(const QString& destination, std::function<void(std::optional<FileError>)> completion);
    // Reads a package, on any thread (the editor reads on a worker). A package that holds more
    // than DocumentBounds allows is refused with a message that names the bound.
    static std::variant<EditorDocumentPtr, FileError> readPackage(const QString& packagePath);
    // Reads on a worker and hands the outcome to `completion` on the main thread.
    static void readPackageAsync(const QString& packagePath,
        std::function<void(std::variant<EditorDocumentPtr, FileError>)> completion);
    // Removes the staging folders that a write killed half-way left in `folder` (never one that
    // this process is writing now); how many went.
    static int removeLeftoverStaging(const QString& folder);
    // An image file from outside as a shot, or the user's words for why it is not one: no regular
    // file, no picture, or a picture that needs more memory than a document may hold
    // (DocumentBounds), so a package saved from it could not be opened again. On a worker: a large
    // picture takes seconds to decode.
    static std::variant<ShotPtr, QString> readImageFile(const QString& path);
    static ShotPtr shotFromImageFile(const QString& path);
    // Why the image file is not opened for editing, from its kind and its header alone (quick on
    // any thread); none when it may be opened, or its header does not tell.
    static std::optional<QString> imageFileRefusal(const QString& path);

    // The byte limit of distinct image memory in the history (512 MiB).
    qint64 historyByteLimit = 536870912;
    // Bytes of every distinct image the document and its history hold.
    qint64 imageMemory() const;

    // Counters numbered from the first counter's number on, capped at 99; whether any changed.
    static bool renumberList(QList<Annotation>& annotations);

private:
    static std::optional<FileError> writeLocked(
        const SaveSnapshot& snapshot, const QString& destination, FilePermissions permissions);
    void trim(QList<State>& stack);
    // Makes the State current and counts the version; announces nothing.
    void install(const State& state);
    void applyUnchecked(const State& state);
    State undecoratedWorkingState() const;
    QImage newCanvas(int width, int height) const;

    ShotPtr shotRef;
    QList<Annotation> annotationList;
    QHash<QUuid, QImage> imageTable;
    std::optional<QString> url;
    bool dirty = false;
    int versionCount = 0;
    int baseVersionCount = 0;
    QList<State> undoStates;
    QList<State> redoStates;
    std::optional<std::pair<QString, double>> lastCoalesce;
    std::optional<Decoration> decorationValue;
    KitClock& clock;
    quint64 saveGeneration = 0;
};
