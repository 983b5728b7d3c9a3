#pragma once

#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/Shot/Shot.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class SerialQueue;

// Writing shots to files: the save folder under templated, unique names, PNG or JPEG, renaming,
// saving to a chosen place and temporary export files. Background writes run one at a time on
// one serial queue ("app.olvenna.vantle.shotfiles"); completions and toasts reach the main queue.
// A save never replaces an existing file: the name is claimed exclusively, and a taken name moves
// on to the next free one.
namespace ShotFiles {

using Completion = std::function<void(std::optional<QString> file)>;

// The bytes of an encoded shot and their extension ("png" or "jpg").
struct Encoded {
    QByteArray bytes;
    QString extension;
};

// The settings an encoding follows, read when an operation starts.
struct EncodeSettings {
    bool downscaleRetina = false;
    ImageFormatChoice format = ImageFormatChoice::png;
    qint64 jpegQuality = 90;

    static EncodeSettings current();
};

SerialQueue& queue();

// Saves into the save folder now, on the caller's thread: the file, or none after the failure
// notice (the shot is then kept in the history). Sets the shot's file and records it in the
// history. The file counter moves only when the file was written.
std::optional<QString> save(const ShotPtr& shot);
// Names the file (and moves the counter) now, writes on the queue; the completion runs on the
// main queue with the file or none.
void saveAsync(const ShotPtr& shot, Completion completion);
// Puts the shot's image on the clipboard and records the shot.
void copy(const ShotPtr& shot);

std::optional<Encoded> encode(const ShotPtr& shot);
std::optional<Encoded> encode(
    const QImage& image, double scale, bool hasAlpha, const EncodeSettings& settings);

// The base name (no extension): the cleaned preferred name, else the expanded name template.
QString fileName(const ShotPtr& shot);
// The first free name for `file` (the file itself, or "name 2.ext", …). Not reserved.
QString uniqueURL(const QString& file);
// The first free name in the save folder for the shot's name and the extension. Not reserved.
QString targetURL(const ShotPtr& shot, const QString& extension);

// Enqueues "Could not save the image" with the reason on the main queue.
void reportFailure(const std::optional<QString>& error);

// Tells the user that a shot could not be saved (the reason, when known) and offers to save it
// elsewhere. `kept` is the shot, kept in the history. Main thread. Replaceable (tests).
using FailureNotice = std::function<void(const std::optional<QString>& reason, const ShotPtr& kept)>;
FailureNotice& failureNotice();
// The standard notice: an error toast with "Save Elsewhere…".
void showKeptToast(const std::optional<QString>& reason, const ShotPtr& kept);
// A save that failed: the shot goes into the history (its private copy) and the notice is shown.
// Any thread.
void keepUnsaved(const ShotPtr& shot, const std::optional<QString>& error);

// --- Renaming, saving elsewhere, temporary exports ---

struct RenameResult {
    QString file; // the new file, or the old one when nothing changed
    QString error; // the file system's reason when the rename failed
    bool failed() const { return !error.isEmpty(); }
};

// Renames a saved file in its folder to the typed name (its own extension kept). A name that is
// taken moves on to the next free one; only a change of letter case on a file system that
// treats both spellings as the same file is renamed in place.
// `commit`, when given, runs once the new name exists and before the old one goes (for a file),
// so that a record of the new name never names a missing file.
RenameResult rename(const QString& file, const QString& typedName,
    const std::function<void(const QString& newFile)>& commit = {});

// Asks for a new name for a just-saved shot (a modal prompt). Main thread.
void promptRename(ShotPtr shot, Completion completion = {});

// Lets the user pick a place in a save dialog and writes the shot there. Main thread.
void saveElsewhere(const ShotPtr& shot, Completion completion = {});
// The write of saveElsewhere once a file was chosen: the bytes follow the chosen extension.
void writeToChosenFile(const ShotPtr& shot, const QString& chosen, Completion completion);

// Writes the shot to a new file in the private temporary folder (named from the template,
// never replacing a file); the completion gets it, or none, on the main queue. No toast, no
// history.
void writeTemporary(const ShotPtr& shot, Completion completion);
std::optional<QString> writeTemporarySync(const ShotPtr& shot);

} // namespace ShotFiles
