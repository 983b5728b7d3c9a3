/*
 * Carries out the follow-up of a finished capture through callbacks held by the Kiv hub and by
 * ShellServices. run() reports the capture's label, settles which follow-up applies, then
 * dispatches on it. Editor, copy and thumbnail end within that call, while save, upload and paste
 * go on in a callback that leads to savedAfterCapture, uploadExported or pasteIntoFrontApp. Those
 * callbacks hold a QPointer to this object and do nothing once it is gone.
 */
#include "Vantle/AfterCaptureAction.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/ToastCenter.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Vantle/KeptShots.h"
#include "Vantle/ShellServices.h"

#include <QPointer>

namespace {

// The setting can name four follow-ups; upload and paste run only when a caller passes them
// explicitly.
ThenAction thenOf(AfterCapture setting)
{
    switch (setting) {
    case AfterCapture::editor:
        return ThenAction::editor;
    case AfterCapture::thumbnail:
        return ThenAction::thumbnail;
    case AfterCapture::copy:
        return ThenAction::copy;
    case AfterCapture::save:
        return ThenAction::save;
    }
    // Reached only by a value that matches no case above; the editor then takes the shot.
    return ThenAction::editor;
}

} // namespace

AfterCaptureAction::AfterCaptureAction(ShellServices& services, QObject* parent)
    : QObject(parent)
    , services(services)
{ }

QString AfterCaptureAction::label(std::optional<ThenAction> then)
{
    // Without a request the setting's own raw name is used, not that of the ThenAction it maps to.
    return then ? rawValue(*then) : rawValue(AppSettings::shared().afterCapture());
}

ThenAction AfterCaptureAction::resolve(std::optional<ThenAction> then)
{
    return then ? *then : thenOf(AppSettings::shared().afterCapture());
}

void AfterCaptureAction::run(const ShotPtr& shot, std::optional<ThenAction> then)
{
    // Noted before the follow-up starts, so a capture counts even when its save, upload or paste
    // later fails.
    if (const auto note = services.noteCapture)
        note(label(then));
    Kiv& hub = Kiv::shared();
    switch (resolve(then)) {
    case ThenAction::editor: {
        const auto open = hub.openEditor;
        open(shot);
        break;
    }
    case ThenAction::save: {
        const auto saveAsync = hub.saveAsync;
        // The result may arrive after this object is destroyed, hence the guarded pointer; the
        // lambda also keeps its own ShotPtr until then.
        QPointer<AfterCaptureAction> self(this);
        saveAsync(shot, [self, shot](std::optional<QString> file) {
            if (self)
                self->savedAfterCapture(shot, file);
        });
        break;
    }
    case ThenAction::copy:
        copyWithToast(shot);
        break;
    case ThenAction::thumbnail: {
        const auto show = hub.showThumbnail;
        show(shot);
        break;
    }
    case ThenAction::upload: {
        if (!services.writeTemporary || !services.uploadAndCopyLink) {
            // No uploader in this build: the shot is kept, not dropped.
            KeptShots::keep(services, shot, KeptShots::Road::upload);
            break;
        }
        QPointer<AfterCaptureAction> self(this);
        services.writeTemporary(shot, [self, shot](std::optional<QString> file) {
            if (self)
                self->uploadExported(shot, file);
        });
        break;
    }
    case ThenAction::paste: {
        const auto copy = hub.copy;
        // Copied before anything else, so the paste keys find the shot on the clipboard and a
        // paste that fails still leaves it there.
        copy(shot);
        // Give the keyboard back to the window the user captured from, then paste into it.
        const bool asked = services.reactivatePreviousWindow && services.reactivatePreviousWindow();
        QPointer<AfterCaptureAction> self(this);
        MainQueue::afterSeconds(pasteDelaySeconds, [self, asked] {
            if (self)
                self->pasteIntoFrontApp(asked);
        });
        break;
    }
    }
}

void AfterCaptureAction::copyWithToast(const ShotPtr& shot)
{
    Kiv& hub = Kiv::shared();
    const auto copy = hub.copy;
    copy(shot);
    const auto toast = hub.toast;
    toast(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")),
        Lang::pick(
            QStringLiteral("The image is on the clipboard."), QStringLiteral("Ảnh đã nằm trong clipboard.")),
        KivMood::saved);
}

void AfterCaptureAction::savedAfterCapture(const ShotPtr& shot, const std::optional<QString>& file)
{
    // No file: the saving service has told the user why.
    if (!file)
        return;
    const auto didSave = Kiv::shared().didSave;
    // The path is not passed on: here its presence only marks the save as successful.
    didSave(shot, true, [](const QString&) {});
}

void AfterCaptureAction::uploadExported(const ShotPtr& shot, const std::optional<QString>& file)
{
    if (!file)
        return;
    // Handed to the history before the upload begins, so the upload's outcome has no bearing on
    // it.
    const auto record = Kiv::shared().recordHistory;
    record(shot);
    services.uploadAndCopyLink(*file);
}

void AfterCaptureAction::pasteIntoFrontApp(bool reactivated)
{
    ToastCenter& toasts = services.toastCenter();
    // A missing canPaste counts as permission; only one that answers false leads to the prompt.
    if (services.canPaste && !services.canPaste()) {
        // Copied out because the button is pressed later: the lambda then needs neither this
        // object nor the services.
        const auto prompt = services.promptPastePermission;
        toasts.show(Lang::pick(QStringLiteral("Copied. Allow input control to paste directly"),
                        QStringLiteral("Đã chép. Cần quyền điều khiển nhập liệu để dán thẳng")),
            std::nullopt, KivMood::error, 5.0,
            Lang::pick(QStringLiteral("Allow"), QStringLiteral("Cho phép")), [prompt] {
                if (prompt)
                    prompt();
            });
        return;
    }
    // The window must really be the active one again: keys sent anywhere else would paste the
    // shot into whatever happens to have the focus. Otherwise the shot stays on the clipboard.
    if (reactivated && services.previousWindowIsActive && services.previousWindowIsActive()
        && services.sendPasteKeys) {
        services.sendPasteKeys();
        return;
    }
    // Also reached when the focus moved during the delay: reactivation succeeds at 0 s, the user
    // clicks another window at 0.1 s, and the check at 0.15 s finds the previous window inactive.
    toasts.show(Lang::pick(QStringLiteral("Copied. Could not paste into the previous window"),
                    QStringLiteral("Đã chép. Không dán được vào cửa sổ trước")),
        std::nullopt, KivMood::error, 5.0);
}
