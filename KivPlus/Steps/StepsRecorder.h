#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/Shot.h"
#include "KivPlus/Steps/Step.h"
#include "KivPlus/Steps/StepSnapshot.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "KivKit/UI/HUDPanel.h"
class KitClock;
class StepsDraft;

// Turns successive captures into a numbered guide. While it records, every finished capture the
// hub hands on becomes a step instead of taking its after-capture action, and the last left click
// inside the captured area is kept with the step. The list survives a restart as the draft.
// Main thread.
class StepsRecorder : public QObject {
    Q_OBJECT
public:
    enum class KeepAnswer { keep, discard, cancel };

    // What the recorder asks of the desktop; standard() is the real desktop.
    struct Services {
        // Where the pointer is now, in global points from the top left.
        std::function<std::optional<QPointF>()> pointer;
        // Whether a window of ours (the capture overlay, a HUD, a tool window) is at that point:
        // presses there are not the user's clicks in other programs.
        std::function<bool(const QPointF&)> ownWindowAt;
        // Starts watching left presses anywhere; the returned object stops it when destroyed. Null
        // when the desktop cannot tell them.
        std::function<std::unique_ptr<QObject>(std::function<void()> onPress)> watchClicks;
        // Opens (or brings forward) the steps window.
        std::function<void()> openList;
        // Asks, after the caller has returned, what becomes of `count` steps not exported yet when
        // a new recording starts; null starts afresh without asking.
        std::function<void(int count, std::function<void(KeepAnswer)> answer)> askKeep;
        // Whether to show the recording HUD.
        bool showHUD = true;
        static Services standard();
    };

    // The one recorder of the process, over the data folder's "StepsDraft", with last run's draft.
    static StepsRecorder& shared();

    // Restores the draft in `draftDirectory`.
    StepsRecorder(const QString& draftDirectory, KitClock& clock, Services services);
    ~StepsRecorder() override;

    bool isRecording() const { return recording; }
    const QList<Step*>& steps() const { return stepList; }
    // Replaces the list (the steps window's reorder, delete and "Record more"); takes the steps.
    void setSteps(const QList<Step*>& steps);
    StepSnapshots snapshots() const;

    void toggle();
    void startOrStop();
    // Starts afresh; steps not exported yet are asked about first.
    void start();
    // Starts keeping the current steps, new ones recorded after them.
    void recordMore();
    // The current steps have been written out: a new recording may drop them without asking.
    void markExported() { exported = true; }
    bool isAsking() const { return asking; }
    void stop();
    void addStep(const ShotPtr& shot, bool openWindow);

    // The click monitor's handler: remembers where the pointer is now.
    void recordClick();
    std::optional<QPointF> lastClickPoint() const;

    void persistDraft();
    void clearDraft();
    QString draftDirectory() const;
    // Waits until every draft write asked for so far has ended (tests, quit).
    void flushDraft();

    HUDPanel* hud() const { return hudPanel; }
    // The recording HUD's hint with the steps shortcut as set now.
    static QString hudHint();

    static void install();

signals:
    void recordingChanged();
    void stepsChanged();

private:
    struct Click {
        QPointF point;
        double time = 0;
    };
    void showHUD();
    void refreshHUD();
    void restoreDraft();
    void begin(bool keep);

    KitClock& clock;
    Services services;
    bool recording = false;
    bool asking = false;
    // A restored draft counts as not exported: nothing tells that it was.
    bool exported = false;
    QList<Step*> stepList;
    std::function<void(const ShotPtr&, std::optional<ThenAction>)> savedFinished;
    bool savedFinishedSet = false;
    std::unique_ptr<QObject> monitor;
    std::optional<Click> lastClick;
    QPointer<HUDPanel> hudPanel;
    std::unique_ptr<StepsDraft> draft;
};
