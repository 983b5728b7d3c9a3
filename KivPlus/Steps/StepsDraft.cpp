/*
 * Keeps a guide's steps on disk as a folder of PNG files with a JSON manifest, and reads them
 * back. persist() numbers each request, cancels the one before and queues write(), which builds a
 * complete new folder beside the draft and swaps it in under the lock, provided its number is
 * still the latest. clear() raises the same number, so a write under way cannot bring removed
 * steps back. restoreFrom() checks the manifest's shape, values and sizes and returns the steps
 * that pass.
 */
#include "KivPlus/Steps/StepsDraft.h"

#include "KivKit/Image/ImageCodec.h"
#include "Platform/AtomicFile.h"
#include "Platform/ContainedFile.h"
#include "Platform/Log.h"
#include "Platform/OutsideFile.h"
#include "Platform/ProcessEnd.h"
#include "Platform/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUuid>

#include <atomic>
#include <cmath>
#include <sys/stat.h>

namespace StepsDraftLocal {

const QString manifestName = QStringLiteral("draft.json");
const QString stagingPrefix = QStringLiteral("steps-draft-");
// A manifest is a few hundred bytes per step; anything this large was not written by us.
constexpr qint64 maxManifestBytes = 16 * 1024 * 1024;
// More steps than a guide of any length holds, and the memory they may take together once
// decoded: a manifest that names one picture hundreds of times restores what fits.
constexpr qsizetype maxRestoredSteps = 200;
// At four bytes a pixel, an image of the largest allowed area takes 512 MiB, so two of them fill
// this exactly and a third ends the restore.
constexpr qint64 maxRestoredBytes = 1024LL * 1024 * 1024;

// A step is a screen shot: at most a large screen wall's worth.
OutsideFile::ImageCaps stepImageCaps()
{
    OutsideFile::ImageCaps caps;
    caps.maxFileBytes = 256LL * 1024 * 1024;
    caps.maxSide = 16384;
    // Half the square of the longest side: 16384 × 8192 reaches it.
    caps.maxPixels = 16384LL * 16384 / 2;
    return caps;
}

QString stepFileName(int position)
{
    // Position 7 gives "step-007.png"; 1234 is not cut and gives "step-1234.png", which
    // plainStepName() accepts as well.
    return QStringLiteral("step-%1.png").arg(position, 3, 10, QLatin1Char('0'));
}

// The pattern leaves no room for a slash, so a name from the manifest cannot lead into another
// folder.
bool plainStepName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^step-[0-9]{3,9}\\.png$"));
    return pattern.match(name).hasMatch();
}

void removeFolder(const QString& path)
{
    QDir(path).removeRecursively();
}

} // namespace StepsDraftLocal

// The lock guards the number and the cancel flag, and is also held while the draft folder is
// swapped or removed. pendingCancel belongs to the latest persist() and is null after clear().
struct StepsDraft::Shared {
    QString directory;
    QMutex lock;
    int generation = 0;
    std::shared_ptr<std::atomic<bool>> pendingCancel;
};

// One queued write with its own copy of the list. It refers to the draft's state weakly, so a
// write that starts after the state is gone does nothing.
struct StepsDraft::Work {
    std::weak_ptr<Shared> owner;
    StepSnapshots snapshots;
    int generation = 0;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

namespace StepsDraftLocal {

struct QueueHolder {
    SerialQueue queue { QStringLiteral("app.olvenna.vantle.steps-draft") };
};

} // namespace StepsDraftLocal

StepsDraft::StepsDraft(const QString& directory)
    : state(std::make_shared<Shared>())
{
    // Cleaning drops a trailing slash. With "/a/draft/" left as it is, QFileInfo would take the
    // draft itself for the parent, and staging folders would land inside it.
    state->directory = QDir::cleanPath(directory);
    queueHolder = std::make_shared<StepsDraftLocal::QueueHolder>();
    // The steps on their way to the draft are written before the process ends, as the destructor
    // would write them.
    ProcessEnd::add(ProcessEnd::Stage::writes, [held = std::weak_ptr(queueHolder)] {
        // Held weakly, so the registered handler does not keep the queue alive once the draft is
        // destroyed.
        if (const auto holder = held.lock())
            holder->queue.flush();
    });
    // A write cut off by a crash leaves its staging folder beside the draft.
    const QFileInfo info(state->directory);
    const QDir parent = info.dir();
    for (const QFileInfo& entry : parent.entryInfoList({ StepsDraftLocal::stagingPrefix + QLatin1Char('*') },
             QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
        StepsDraftLocal::removeFolder(entry.absoluteFilePath());
}

StepsDraft::~StepsDraft()
{
    // Members are destroyed after this body, so the state is still there while the queue goes, and
    // a write running at that moment can lock its owner.
    queueHolder.reset();
}

QString StepsDraft::directory() const
{
    return state->directory;
}

void StepsDraft::persist(const StepSnapshots& snapshots)
{
    auto work = std::make_shared<Work>();
    work->owner = state;
    work->snapshots = snapshots;
    {
        QMutexLocker locker(&state->lock);
        // Number and flag change under one lock, so a write sees both or neither. Of three calls
        // made before the first write starts, only the third writes anything.
        work->generation = ++state->generation;
        if (state->pendingCancel)
            state->pendingCancel->store(true);
        state->pendingCancel = work->cancelled;
    }
    queueHolder->queue.async([work] { write(work); });
}

void StepsDraft::clear()
{
    QMutexLocker locker(&state->lock);
    ++state->generation;
    if (state->pendingCancel)
        state->pendingCancel->store(true);
    state->pendingCancel.reset();
    // Removed with the lock held: a write waiting for its final swap then finds a newer number and
    // discards its staging folder.
    StepsDraftLocal::removeFolder(state->directory);
}

void StepsDraft::flush()
{
    queueHolder->queue.flush();
}

void StepsDraft::write(const std::shared_ptr<Work>& work)
{
    using namespace StepsDraftLocal;
    const std::shared_ptr<Shared> owner = work->owner.lock();
    if (!owner)
        return;
    // Takes the lock for a moment only, so persist() and clear() need not wait while images are
    // encoded. The answer can be out of date at once, which is why the swap checks again.
    const auto current = [&] {
        QMutexLocker locker(&owner->lock);
        return owner->generation == work->generation && !work->cancelled->load();
    };
    // An empty list means no draft at all, so the folder goes and no empty manifest is written.
    // Check and removal share one lock, or a newer draft could be the one removed.
    if (work->snapshots.isEmpty()) {
        QMutexLocker locker(&owner->lock);
        if (owner->generation == work->generation && !work->cancelled->load())
            removeFolder(owner->directory);
        return;
    }
    if (!current())
        return;
    const QFileInfo target(owner->directory);
    // Staged beside the draft, so that the swap is a rename within one file system.
    const QString staging = target.absolutePath() + QLatin1Char('/') + stagingPrefix
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Screen images lie in it: the folder is the user's alone, like every data folder of ours.
    QDir().mkpath(target.absolutePath());
    if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0) {
        removeFolder(staging);
        qCWarning(lcPlus) << "steps draft: cannot stage a write";
        return;
    }
    QJsonArray entries;
    for (int i = 0; i < work->snapshots.size(); ++i) {
        // Asked before each image, so a superseded write stops after at most one more encoding.
        if (!current()) {
            removeFolder(staging);
            return;
        }
        const StepSnapshot& snapshot = work->snapshots.at(i);
        const QString name = stepFileName(i);
        // The resolution follows the scale: a shot of scale 2 passes 144.
        const std::optional<QByteArray> png
            = ImageCodec::pngData(snapshot.shot->image, snapshot.shot->scale * 72);
        if (!png || !AtomicFile::write(staging + QLatin1Char('/') + name, *png, AtomicFile::OwnerOnly)) {
            qCWarning(lcPlus) << "steps draft: step" << i << "left out, its image could not be written";
            // The names keep their positions, so losing the second of three steps leaves
            // step-000.png and step-002.png. The manifest lists only files that were written, in
            // the order of the guide.
            continue;
        }
        entries.append(
            entryJson({ name, snapshot.shot->scale, snapshot.click, snapshot.text, snapshot.shot->context }));
    }
    if (!current()) {
        removeFolder(staging);
        return;
    }
    const QByteArray manifest = QJsonDocument(
        QJsonObject { { QStringLiteral("entries"),
            entries } }).toJson(QJsonDocument::Compact);
    if (!AtomicFile::write(staging + QLatin1Char('/') + manifestName, manifest, AtomicFile::OwnerOnly)) {
        removeFolder(staging);
        qCWarning(lcPlus) << "steps draft: the manifest could not be written";
        return;
    }
    // Held from this last check until the function returns. If it were released before the swap,
    // clear() could run in between and this write would put the deleted steps back.
    QMutexLocker locker(&owner->lock);
    if (owner->generation != work->generation || work->cancelled->load()) {
        removeFolder(staging);
        return;
    }
    QDir().mkpath(target.absolutePath());
    if (!AtomicFile::exchange(staging, owner->directory)) {
        qCWarning(lcPlus) << "steps draft: the new draft could not replace the old one";
        removeFolder(staging);
        return;
    }
    // After an exchange the staging name holds the previous draft; with no previous draft it is gone.
    removeFolder(staging);
}

QJsonObject StepsDraft::entryJson(const Entry& entry)
{
    QJsonObject object {
        { QStringLiteral("file"), entry.file },
        { QStringLiteral("scale"), entry.scale },
        { QStringLiteral("text"), entry.text },
        { QStringLiteral("context"), entry.context.toJson() },
    };
    // A step without a click has no such key, and readManifest() takes its absence to mean the
    // same.
    if (entry.click)
        object.insert(QStringLiteral("click"), QJsonArray { entry.click->x(), entry.click->y() });
    return object;
}

// Tells two kinds of bad input apart. A wrong shape, such as a missing key or a click that is not
// two numbers, rejects the whole manifest with nullopt; a well-formed entry with an unusable value
// is skipped and the rest are kept. An empty list is valid and differs from nullopt.
std::optional<QList<StepsDraft::Entry>> StepsDraft::readManifest(const QByteArray& json)
{
    using StepsDraftLocal::plainStepName;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue list = document.object().value(QStringLiteral("entries"));
    if (!list.isArray())
        return std::nullopt;
    QList<Entry> out;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        const QJsonValue file = object.value(QStringLiteral("file"));
        const QJsonValue scale = object.value(QStringLiteral("scale"));
        const QJsonValue text = object.value(QStringLiteral("text"));
        const QJsonValue context = object.value(QStringLiteral("context"));
        if (!file.isString() || !scale.isDouble() || !text.isString() || !context.isObject())
            return std::nullopt;
        const std::optional<ShotContext> shotContext = ShotContext::fromJson(context);
        if (!shotContext)
            return std::nullopt;
        Entry entry { file.toString(), scale.toDouble(), std::nullopt, text.toString(), *shotContext };
        // A scale of 0 or below, or a file name outside the pattern, costs only this entry.
        bool trusted = plainStepName(entry.file) && std::isfinite(entry.scale) && entry.scale > 0;
        if (object.contains(QStringLiteral("click"))) {
            const QJsonValue click = object.value(QStringLiteral("click"));
            const QJsonArray pair = click.toArray();
            if (!click.isArray() || pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
                return std::nullopt;
            const double x = pair.at(0).toDouble();
            const double y = pair.at(1).toDouble();
            trusted = trusted && std::isfinite(x) && std::isfinite(y);
            entry.click = QPointF(x, y);
        }
        if (!trusted) {
            qCWarning(lcPlus) << "steps draft: an entry with values out of range is skipped";
            continue;
        }
        out.append(entry);
    }
    return out;
}

QList<StepsDraft::Restored> StepsDraft::restore() const
{
    return restoreFrom(state->directory);
}

QList<StepsDraft::Restored> StepsDraft::restoreFrom(const QString& directory)
{
    using namespace StepsDraftLocal;
    // The folder is ours, but what stands in it may not be: only regular files are read, never
    // through a link, and each within its size.
    const ContainedFile::Result manifest = ContainedFile::read(directory, manifestName, maxManifestBytes);
    // A draft that was never written ends here too, with an empty list and no warning.
    if (manifest.status != ContainedFile::Status::ok)
        return {};
    const std::optional<QList<Entry>> entries = readManifest(manifest.data);
    if (!entries) {
        qCWarning(lcPlus) << "steps draft: the manifest cannot be read; nothing restored";
        return {};
    }
    if (entries->size() > maxRestoredSteps)
        qCWarning(lcPlus) << "steps draft: only the first" << maxRestoredSteps << "of" << entries->size()
                          << "steps are restored";
    QList<Restored> out;
    qint64 budget = maxRestoredBytes;
    for (const Entry& entry : entries->mid(0, maxRestoredSteps)) {
        const ContainedFile::Result file
            = ContainedFile::read(directory, entry.file, stepImageCaps().maxFileBytes);
        // A picture that cannot be read or decoded drops its own step; the later ones are still
        // tried.
        if (file.status != ContainedFile::Status::ok)
            continue;
        std::variant<QImage, OutsideFile::Refusal> image
            = OutsideFile::decodeImageData(file.data, stepImageCaps());
        const QImage* decoded = std::get_if<QImage>(&image);
        if (!decoded)
            continue;
        // Counted by decoded size, since a small PNG can unpack to a very large image. The image
        // that breaks the bound is already decoded here, so memory exceeds it briefly by that one.
        budget -= decoded->sizeInBytes();
        if (budget < 0) {
            qCWarning(lcPlus) << "steps draft: the steps from" << out.size() << "on exceed the memory bound";
            // Stops here even if a later, smaller image would fit, so that the bound cuts the
            // guide's end and leaves no gap in its middle.
            break;
        }
        out.append({ *decoded, entry.scale, entry.click, entry.text, entry.context });
    }
    return out;
}
