/*
 * Holds the choices behind one before/after GIF and produces the file. Construction renders the
 * after image, picks a before image and reads the stored settings; the setters store a value and
 * emit `changed`, from which the interface redraws. Saving hands copies of the inputs to a pool
 * thread that fits, draws, encodes and writes, then posts the outcome back to the main thread for
 * the toast and the callback.
 */
#include "KivPlus/GIF/GifModel.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivPlus/GIF/GifEncoder.h"
#include "KivPlus/GIF/GifFrames.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <cmath>

namespace GifModelLocal {

using PlusLang::pick;

} // namespace GifModelLocal

GifModel::GifModel(EditorWindowController& controller, QObject* parent)
    : GifModel(controller, UserDefaults::standard(), parent)
{ }

GifModel::GifModel(EditorWindowController& controller, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , editor(&controller)
    , store(defaults)
    , afterImage(controller.renderedImage(ExportPurpose::save))
    , chosenStyle(storedStyle(defaults))
    , holdSeconds(storedHold(defaults))
{
    reveal = FileViewer::reveal;
    using GifModelLocal::pick;
    const EditorDocumentPtr document = controller.editorDocument();
    // The first pasted layer (only the first) when its picture is there, else the bare shot.
    for (const Annotation& annotation : document->annotations()) {
        if (annotation.kind != AnnotationKind::image)
            continue;
        if (annotation.imageID) {
            const auto found = document->images().constFind(*annotation.imageID);
            if (found != document->images().constEnd()) {
                beforeImage = *found;
                beforeSource = pick("The pasted layer", "Lớp ảnh đã dán");
            }
        }
        break;
    }
    if (beforeImage.isNull()) {
        beforeImage = document->shot()->image;
        beforeSource = pick("The shot without annotations", "Ảnh chưa chú thích");
    }
}

// Missing or unrecognised text falls back to the wipe.
GifStyle GifModel::storedStyle(const UserDefaults& store)
{
    const std::optional<QString> text = store.stringValue(styleKey);
    return text ? fromRaw<GifStyle>(*text).value_or(GifStyle::wipe) : GifStyle::wipe;
}

// Missing or 0 gives the default 1.2; otherwise the value is held to 0.5–3, the range of the hold
// slider, so 0.2 gives 0.5 and 9 gives 3. NaN needs its own test because it fails the comparison
// and std::min would return it.
double GifModel::storedHold(const UserDefaults& store)
{
    const std::optional<double> value = store.realValue(holdKey);
    if (!value || *value == 0)
        return 1.2;
    if (std::isnan(*value) || *value < 0.5)
        return 0.5;
    return std::min(*value, 3.0);
}

void GifModel::setStyle(GifStyle style)
{
    chosenStyle = style;
    store.setString(styleKey, rawValue(style));
    emit changed();
}

// The value is kept and stored as given; the range is applied only when storedHold reads it back.
void GifModel::setHold(double seconds)
{
    holdSeconds = seconds;
    store.setReal(holdKey, seconds);
    emit changed();
}

// Decodes on the calling thread and touches the model only once that has succeeded, so a failure
// keeps the earlier image and name. The choice is not written to the settings.
bool GifModel::useBeforeFile(const QString& path)
{
    std::optional<QImage> image = ImageCodec::decodeFile(path);
    if (!image || image->isNull())
        return false;
    beforeImage = std::move(*image);
    beforeSource = QFileInfo(path).fileName();
    emit changed();
    return true;
}

double GifModel::previewProgress(double t) const
{
    return GifFrames::previewProgress(chosenStyle, holdSeconds, t);
}

QString GifModel::fileName(const QString& title)
{
    return PlusFiles::baseName(title) + QLatin1Char(' ') + GifModelLocal::pick("before-after", "truoc-sau")
        + QStringLiteral(".gif");
}

// Does not test for a save already running, so callers check busy() first.
void GifModel::save(std::function<void()> onDone)
{
    saving = true;
    emit changed();
    // The title and folder are read here, on the main thread, before the task starts.
    const QString name = fileName(PlusFiles::titleOf(editor.data()));
    const QString folder = PlusFiles::saveFolder();
    // The worker only carries this pointer. It is tested and used in the main-thread callback,
    // since a QPointer does not keep its object alive.
    const QPointer<GifModel> self(this);
    GlobalQueue::pool().start([self, name, folder, reveal = reveal, before = beforeImage, after = afterImage,
                                  style = chosenStyle, hold = holdSeconds, onDone = std::move(onDone)] {
        // An empty path is the mark of failure: both failed branches below leave it unset and fill
        // in `error` for the log.
        PlusFiles::Written written;
        if (const auto pair = GifFrames::fitPair(before, after)) {
            if (const auto data
                = GifEncoder::encode(GifFrames::frames(pair->first, pair->second, style, hold)))
                written = PlusFiles::writeNew(folder, name, *data);
            else
                written.error = QStringLiteral("the frames could not be encoded");
        } else {
            written.error = QStringLiteral("no canvas for the frames");
        }
        if (!written.path)
            qCWarning(lcPlus) << "A before/after GIF was not written:" << written.error;
        // Posted to the application object rather than the model, so the result is still reported
        // when the window was closed during the save.
        QMetaObject::invokeMethod(
            qApp,
            [self, written, onDone, reveal] {
                using GifModelLocal::pick;
                // Only the model's own state depends on it still existing; the toasts, the reveal
                // and `onDone` use captured values.
                if (self) {
                    self->saving = false;
                    emit self->changed();
                }
                if (!written.path) {
                    PlusToast::show(
                        pick("Could not create the GIF", "Không tạo được GIF"), std::nullopt, KivMood::error);
                    return;
                }
                if (reveal)
                    reveal(*written.path);
                PlusToast::show(
                    pick("GIF saved", "Đã lưu GIF"), QFileInfo(*written.path).fileName(), KivMood::saved);
                // Runs last because it may close the window and take the model with it.
                if (onDone)
                    onDone();
            },
            Qt::QueuedConnection);
    });
}
