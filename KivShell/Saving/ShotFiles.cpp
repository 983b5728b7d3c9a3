/*
 * Turns a shot into a file: encodes it, creates the folder, writes under a free name, then sets
 * the shot's fileURL and records it in the history. save() does this on the calling thread.
 * saveAsync() fixes settings, folder, name and number at the request, encodes and writes on a
 * serial queue, and goes back to the main queue for the shot and the history. Failures go to
 * keepUnsaved, which records a shot that has no file and runs a replaceable notice. Both ways
 * raise the file counter only for shots without a preferred name.
 */
#include "ShotFiles.h"

#include "KivKit/Files/FileClaim.h"
#include "KivShell/History/HistoryStore.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Files/FileNamer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/ShotNames.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/ProcessEnd.h"
#include "Platform/SerialQueue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ShotFiles {

namespace {

// Creates the folder with its parents; the system's reason when that fails.
std::optional<QString> makeFolder(const QString& folder)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    if (error)
        return FileClaim::errorText(error.value());
    // Something other than a folder at the path, or a path that cannot be examined, is reported as
    // ENOTDIR. A link to a folder passes.
    if (!std::filesystem::is_directory(path, error))
        return FileClaim::errorText(ENOTDIR);
    return std::nullopt;
}

// The counter before the raise.
qint64 raiseCounter()
{
    AppSettings& settings = AppSettings::shared();
    const qint64 before = settings.fileCounter();
    settings.setFileCounter(before + 1);
    return before;
}

// A number taken for a save that failed is given back, unless a later save has used the next one.
void returnCounter(qint64 before)
{
    AppSettings& settings = AppSettings::shared();
    // A save that took 7 left the counter at 8, and a failure sets it back to 7. If a later
    // request has moved it to 9, it stays: 7 is skipped, because going back would hand out 8
    // twice.
    if (settings.fileCounter() == before + 1)
        settings.setFileCounter(before);
}

// Creates folder/name.extension (or the next free name) with the bytes; the file, or the reason
// it could not be written. The name appears only with the whole image in it.
std::pair<std::optional<QString>, std::optional<QString>> writeNew(
    const QString& folder, const QString& name, const Encoded& encoded)
{
    if (const std::optional<QString> error = makeFolder(folder))
        return { std::nullopt, error };
    const FileClaim::Created created = FileClaim::create(
        folder + QLatin1Char('/') + name + QLatin1Char('.') + encoded.extension, encoded.bytes);
    if (!created.path)
        return { std::nullopt, created.error };
    // The path can differ from the requested one when that name was taken, so callers must keep
    // this one.
    return { created.path, std::nullopt };
}

} // namespace

EncodeSettings EncodeSettings::current()
{
    // Read as one set, so that a queued save keeps the choices made at its request even if the
    // user changes them meanwhile.
    const AppSettings& settings = AppSettings::shared();
    return { settings.downscaleRetina(), settings.imageFormat(), settings.jpegQuality() };
}

SerialQueue& queue()
{
    // Created at the first use and never deleted, so that the flushes at shutdown still find it.
    static SerialQueue* const instance = [] {
        auto* created = new SerialQueue(QStringLiteral("app.olvenna.vantle.shotfiles"));
        // A save under way when the application quits is finished, not cut off.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { queue().flush(); });
        // Also covers a queue created without an application object, for which no post routine is
        // added.
        ProcessEnd::add(ProcessEnd::Stage::writes, [created] { created->flush(); });
        return created;
    }();
    return *instance;
}

std::optional<Encoded> encode(
    const QImage& source, double scale, bool hasAlpha, const EncodeSettings& settings)
{
    QImage image = source;
    // The resolution keeps the image at its on-screen size: 3000 pixels at scale 2 are stored at
    // 144 dpi and so measure 1500 points. After downscaling the factor is gone and 72 applies.
    double dpi = 72.0 * scale;
    if (settings.downscaleRetina && scale > 1.0) {
        image = ImageCodec::downscale(image, scale);
        dpi = 72.0;
    }
    // JPEG has no transparency, so an image with alpha becomes PNG even when JPEG is chosen. The
    // photo test runs only for the automatic format, on the image as it will be stored.
    const bool jpeg = !hasAlpha
        && (settings.format == ImageFormatChoice::jpeg
            || (settings.format == ImageFormatChoice::automatic && ImageCodec::isPhotoLike(image)));
    if (jpeg) {
        // The setting is a percentage: 85 gives 0.85, while 5 is raised to 0.1 and 250 lowered to
        // 1.0.
        const double quality = static_cast<double>(std::clamp<qint64>(settings.jpegQuality, 10, 100)) / 100.0;
        if (std::optional<QByteArray> bytes = ImageCodec::jpegData(image, quality, dpi))
            return Encoded { *bytes, QStringLiteral("jpg") };
    }
    // Also reached when JPEG encoding fails, so the result is none only if PNG fails as well.
    if (std::optional<QByteArray> bytes = ImageCodec::pngData(image, dpi))
        return Encoded { *bytes, QStringLiteral("png") };
    return std::nullopt;
}

std::optional<Encoded> encode(const ShotPtr& shot)
{
    if (!shot)
        return std::nullopt;
    return encode(shot->image, shot->scale, shot->hasAlpha, EncodeSettings::current());
}

QString fileName(const ShotPtr& shot)
{
    // The shot must not be null here. A preferred name with nothing usable left after sanitizing
    // gives way to the template name.
    if (shot->preferredName) {
        if (std::optional<QString> name = FileNamer::sanitize(*shot->preferredName))
            return *name;
    }
    return ShotNames::templateName(*shot);
}

QString uniqueURL(const QString& file)
{
    return FileClaim::firstFree(file);
}

// The extension is passed without its dot.
QString targetURL(const ShotPtr& shot, const QString& extension)
{
    return uniqueURL(AppSettings::shared().saveFolderURL() + QLatin1Char('/') + fileName(shot)
        + QLatin1Char('.') + extension);
}

void reportFailure(const std::optional<QString>& error)
{
    // Moved to the main queue, so that a failure can be reported from another thread.
    MainQueue::async([error] {
        const auto toast = Kiv::shared().toast;
        toast(Lang::pick(QStringLiteral("Could not save the image"), QStringLiteral("Không lưu được ảnh")),
            error, KivMood::error);
    });
}

// Returned by reference: assigning to it replaces the toast for later failures, and an empty
// function turns the notice off.
FailureNotice& failureNotice()
{
    static FailureNotice notice
        = [](const std::optional<QString>& reason, const ShotPtr& kept) { showKeptToast(reason, kept); };
    return notice;
}

void keepUnsaved(const ShotPtr& shot, const std::optional<QString>& error)
{
    // The shot's fileURL and the notice are read when this runs on the main queue, not at the time
    // of the call.
    MainQueue::async([shot, error] {
        // The shot is not lost: without a file the history keeps it as a private copy.
        if (shot && !shot->fileURL)
            HistoryStore::shared().record(shot);
        // A copy, so that a notice which replaces failureNotice() does not destroy itself while it
        // runs.
        const FailureNotice notice = failureNotice();
        if (notice)
            notice(error, shot);
    });
}

std::optional<QString> save(const ShotPtr& shot)
{
    if (!shot)
        return std::nullopt;
    const std::optional<Encoded> encoded = encode(shot);
    if (!encoded) {
        // The encoder gives no reason for its failure, so the notice gets none.
        keepUnsaved(shot, std::nullopt);
        return std::nullopt;
    }
    const auto [file, error] = writeNew(AppSettings::shared().saveFolderURL(), fileName(shot), *encoded);
    if (!file) {
        keepUnsaved(shot, error);
        return std::nullopt;
    }
    // Raised only once the file exists, so a failed save has no number to give back here.
    if (!shot->preferredName)
        raiseCounter();
    // Set before the recording, so that the history sees the shot with its file.
    shot->fileURL = *file;
    HistoryStore::shared().record(shot);
    return file;
}

void saveAsync(const ShotPtr& shot, Completion completion)
{
    if (!shot) {
        // Even with nothing to save the completion goes through the main queue, as it does for a
        // real save.
        MainQueue::async([completion] {
            if (completion)
                completion(std::nullopt);
        });
        return;
    }
    const EncodeSettings settings = EncodeSettings::current();
    const QString folder = AppSettings::shared().saveFolderURL();
    // Built before the counter is raised below, because a name that uses the number needs the
    // value before the raise.
    const QString name = fileName(shot);
    // The number is taken now, so that names follow the order of the requests; a save that fails
    // gives it back.
    const std::optional<qint64> counter = shot->preferredName ? std::nullopt : std::optional(raiseCounter());
    QElapsedTimer queued;
    queued.start();
    // The image, scale and alpha flag are copied at the request, so the job does not read them
    // from the shot on the queue's thread. QImage shares its pixels until one side changes, which
    // keeps the copy cheap.
    queue().async([shot, completion, settings, folder, name, counter, image = shot->image,
                      scale = shot->scale, hasAlpha = shot->hasAlpha, queued] {
        // The copied timer keeps its start at the request, so this first reading is the time spent
        // waiting in the queue.
        const qint64 startedNs = queued.nsecsElapsed();
        // Both ways out of the job call this once. It brings the result back to the main queue,
        // where the shot, the history and the counter are changed.
        const auto finish
            = [shot, completion, counter](std::optional<QString> file, std::optional<QString> error) {
                  MainQueue::async([shot, completion, counter, file, error] {
                      if (file) {
                          shot->fileURL = *file;
                          HistoryStore::shared().record(shot);
                      } else {
                          if (counter)
                              returnCounter(*counter);
                          keepUnsaved(shot, error);
                      }
                      // Comes last, so that the caller finds the file and the history entry
                      // already in place.
                      if (completion)
                          completion(file);
                  });
              };
        const std::optional<Encoded> encoded = encode(image, scale, hasAlpha, settings);
        if (!encoded) {
            finish(std::nullopt, std::nullopt);
            return;
        }
        const qint64 encodedNs = queued.nsecsElapsed();
        const auto [file, error] = writeNew(folder, name, *encoded);
        // Where the time from the capture to the file goes: waiting for earlier saves, encoding,
        // writing.
        const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
        // The readings count from the request, so each part is a difference: readings of 40, 100
        // and 112 ms mean 40 queued, 60 encoding and 12 writing.
        if (file) {
            qCInfo(lcShell).noquote()
                << QStringLiteral("save: queued %1 ms, encoded %2 ms, written %3 ms, %4 bytes")
                       .arg(ms(startedNs), 0, 'f', 1)
                       .arg(ms(encodedNs - startedNs), 0, 'f', 1)
                       .arg(ms(queued.nsecsElapsed() - encodedNs), 0, 'f', 1)
                       .arg(encoded->bytes.size());
        } else {
            // The reason itself reaches the user through the failure notice.
            qCWarning(lcShell).noquote()
                << QStringLiteral("save: not written after %1 ms (queued %2 ms, encoded %3 ms)")
                       .arg(ms(queued.nsecsElapsed()), 0, 'f', 1)
                       .arg(ms(startedNs), 0, 'f', 1)
                       .arg(ms(encodedNs - startedNs), 0, 'f', 1);
        }
        finish(file, error);
    });
}

void copy(const ShotPtr& shot)
{
    if (!shot)
        return;
    Clipboard::copyImage(shot->image, shot->scale);
    // No file is written and fileURL stays as it was; the history records the shot either way.
    HistoryStore::shared().record(shot);
}

} // namespace ShotFiles
