#pragma once

#include "KivKit/Shot/CaptureEnums.h"
#include "KivKit/Shot/Shot.h"
#include "KivShell/History/HistoryEntry.h"
#include "Vantle/ShellServices.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppDelegate;
class Kiv;

// The launch sequence's filling of the hub and of the controllers' callbacks, and the behaviours
// that live in those closures (toast durations, the shot from the clipboard, the saved-shot
// report, renaming, opening the previous shot, the background index recognition).
//
// A closure whose module is not part of this build keeps the hub's default; a module that lands
// adds its forwarding line in wireHub or wireControllers. Opening a file forwards to the editor
// alone: the editor's own toast names the reason a file cannot be opened, and a second, generic
// toast would replace it.
namespace HubWiring {

void wireHub(Kiv& hub, AppDelegate& delegate);
void wireControllers(AppDelegate& delegate);
// The editor's links to the shell: the drafts service's open windows and restore, and "previous
// shot" from the history.
void wireEditor(std::shared_ptr<const ShellServices> services);

// The one notice that the settings file was damaged (defaults and the readable keys are in use),
// naming where the old file is kept.
void reportDamagedSettings(const ShellServices& services, const std::optional<QString>& damagedCopy);

// How long a hub toast stays: 5 s for an error, else 2.5 s with a subtitle and 1.5 s without.
double toastDuration(KivMood mood, bool hasSubtitle);

// The hub's toast: shown without buttons for its duration; a "saved" toast counts a success for
// the review prompt.
void showToast(const ShellServices& services, const QString& title, const std::optional<QString>& subtitle,
    KivMood mood);

// The clipboard's image as a new shot opened in the editor, or the "No image on the clipboard" toast.
void openClipboardImage(const ShellServices& services);

// After a save: the Saved toast with Rename and Show, or the name prompt when "save.askName" is on.
void didSave(const ShellServices& services, const ShotPtr& shot, bool announce,
    std::function<void(const QString& newFile)> onRename);
// The name prompt of a saved shot; after a rename the on-rename closure gets the new file and the
// Renamed toast shows.
void promptRename(
    const ShellServices& services, const ShotPtr& shot, std::function<void(const QString& newFile)> onRename);
// Selects the shot's current file in the file manager (a rename since the toast is followed).
void revealFile(const ShellServices& services, const ShotPtr& shot, const QString& file);
// Renames the shot's saved file; the new file, or none (with an error toast when renaming failed).
std::optional<QString> renameFile(const ShellServices& services, const ShotPtr& shot, const QString& newName);

// Opens the newest history entry taken before the shot that is not the shot itself nor its file;
// whether one opened.
bool openPreviousFromHistory(const ShotPtr& shot, const QList<HistoryEntry>& recent,
    const std::function<bool(const HistoryEntry&)>& open);

// The history's background text index: the empty text at once while background recognition is
// off, else the image's lines recognised accurately in the chosen languages and joined by line
// feeds, delivered from the recognition's thread.
using IndexCompletion = std::function<void(std::optional<QString> text)>;
std::function<void(const QImage&, IndexCompletion)> backgroundIndexText(
    ShellServices::RecognizeText recognize);

} // namespace HubWiring
