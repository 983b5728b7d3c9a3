#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/Shot.h"

#include <QObject>
#include <QString>

#include <optional>

struct ShellServices;

// What happens to a finished capture: the follow-up the user or a link asked for, else the
// "After capture" setting. Main thread.
class AfterCaptureAction : public QObject {
public:
    explicit AfterCaptureAction(ShellServices& services, QObject* parent = nullptr);

    void run(const ShotPtr& shot, std::optional<ThenAction> then);

    // The usage-count label of a capture: the follow-up's name, else the setting's.
    static QString label(std::optional<ThenAction> then);
    // The follow-up that runs: the one asked for, else the one the setting names.
    static ThenAction resolve(std::optional<ThenAction> then);

    // Between the capture's end and the paste keys.
    static constexpr double pasteDelaySeconds = 0.15;

    // The deferred parts of the save, upload and paste follow-ups.
    void savedAfterCapture(const ShotPtr& shot, const std::optional<QString>& file);
    void uploadExported(const ShotPtr& shot, const std::optional<QString>& file);
    // `reactivated`: the window the shot was taken from was asked to become active again.
    void pasteIntoFrontApp(bool reactivated);

private:
    void copyWithToast(const ShotPtr& shot);

    ShellServices& services;
};
