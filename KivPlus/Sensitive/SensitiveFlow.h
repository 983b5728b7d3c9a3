#pragma once

#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "KivKit/Shot/SensitiveHit.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivOCR/SensitiveScanner/SensitiveScanner.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class EditorWindowController;
class SensitiveBar;

// Looks for sensitive information in an editor's shot before it leaves the machine (or when asked
// from the menu) and covers what the user confirms. A check before upload answers its completion
// exactly once: true lets the upload go on (the editor renders the document again, covers
// included), false drops it. A shot that could not be checked is never "nothing found": the user
// is asked. Main thread; only recognition runs elsewhere.
class SensitiveFlow : public QObject {
    Q_OBJECT
public:
    struct Services {
        // Hits in lines recognised earlier.
        std::function<QList<SensitiveHit>(const QList<RecognizedLine>&)> hits;
        // Recognises and scans an image; the completion may run on any thread.
        std::function<void(const QImage&, std::function<void(SensitiveScanner::ScanResult)>)> scan;
        std::function<RedactStyle()> redactStyle;
        // Opens the review window of a run; it takes the pending answer over.
        std::function<void(EditorWindowController&, QList<SensitiveHit>, QImage, std::function<void(bool)>)>
            review;
        static Services standard();
    };
    using Completion = std::function<void(bool)>;

    static SensitiveFlow& shared();
    explicit SensitiveFlow(Services services, QObject* parent = nullptr);
    ~SensitiveFlow() override;

    // A run: with a completion it is the check before an upload of `image`; without, a menu run.
    void run(EditorWindowController& editor, Completion completion, std::optional<QImage> image);
    // A non-empty list of hits: the bar. An empty list with `failed`: the could-not-check bar.
    void showBar(EditorWindowController& editor, const QList<SensitiveHit>& hits, const QImage& image,
        Completion completion, bool failed = false);
    // Ends the editor's bar; true or false answers its pending upload, none keeps the upload
    // pending (the review took it) and only hides the bar.
    void dismiss(EditorWindowController& editor, std::optional<bool> outcome);
    void cover(const QList<SensitiveHit>& hits, EditorWindowController& editor);
    void openReview(EditorWindowController& editor, const QList<SensitiveHit>& hits, const QImage& image);

    HUDPanel* barPanel(const EditorWindowController& editor) const;
    SensitiveBar* bar(const EditorWindowController& editor) const;
    bool hasSession(const EditorWindowController& editor) const;

    // Whether an annotation of this kind adds or hides text, so that text recognised from the base
    // image no longer matches what the document shows.
    static bool changesText(int annotationKind);

    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Session {
        QPointer<HUDPanel> hud;
        Completion pendingUpload;
    };
    void finishScan(QPointer<EditorWindowController> editor, SensitiveScanner::ScanResult result,
        Completion completion, std::optional<QImage> passed, QImage scanned, bool flattened, bool textChanged,
        int baseVersion);
    void placeBar(EditorWindowController& editor, HUDPanel& panel);
    void editorGone(EditorWindowController* editor);
    void watch(EditorWindowController& editor);

    Services services;
    QHash<const EditorWindowController*, Session> flows;
    QHash<const QObject*, EditorWindowController*> watchedWindows;
};
