/*
 * Drives the frames tool between the editor, the stored settings and FrameRenderer. Construction
 * renders the shots, guesses the device, loads the settings and starts a first preview; each later
 * change passes through setSettings(), which stores it and starts another. Previews are composed
 * from reduced images on a pool thread and come back to the main thread by a queued call. Saving
 * composes again from the full images, on the calling thread.
 */
#include "KivPlus/Frames/FramesModel.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Image/ImageCodec.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Frames/FrameRenderer.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusImaging.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>

namespace FramesModelLocal {

// The factor is never below 1, so small shots are not enlarged: a width of 1500 gives 3, a width
// of 400 gives 1.
QImage reduced(const QImage& image)
{
    return ImageCodec::downscale(image, std::max(image.width() / double(FramesModel::previewWidth), 1.0));
}

} // namespace FramesModelLocal

FramesModel::FramesModel(EditorWindowController& controller, QObject* parent)
    : FramesModel(controller, UserDefaults::standard(), parent)
{ }

// Keeps a reference to the defaults, which must outlive the model.
FramesModel::FramesModel(EditorWindowController& controller, UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , editor(&controller)
    , store(defaults)
    , rendered(controller.renderedShot(ExportPurpose::save))
{
    reveal = FileViewer::reveal;
    // Two other editors are enough for the sides of a trio. They are rendered once here, so later
    // edits in those windows do not show up.
    for (EditorWindowController* other : EditorWindowController::openEditors()) {
        if (other == &controller)
            continue;
        otherImages << other->renderedImage(ExportPurpose::save);
        if (otherImages.size() == 2)
            break;
    }
    detectedKind = DeviceKinds::detect(rendered->context, rendered->image.width(), rendered->image.height());
    // The guess is shown, not stored: the stored copy follows the user's next change.
    current = FrameSettings::load(defaults);
    if (current.autoDevice)
        current.device = detectedKind;
    refreshPreview();
}

// Listeners hear of the change before the new preview exists; a second changed() follows when it
// arrives.
void FramesModel::setSettings(const FrameSettings& settings)
{
    current = settings;
    current.save(store);
    emit changed();
    refreshPreview();
}

// Brings the tall store sizes to a height of 1000, so 1290 × 2796 is previewed at 461 × 1000. The
// feature graphic is small enough to stay as it is, and for "fit" the renderer ignores the scale.
double FramesModel::previewScale(StoreSize output)
{
    switch (output) {
    case StoreSize::fit:
    case StoreSize::playFeature:
        return 1;
    case StoreSize::appStorePhone:
        return 1000.0 / 2796;
    case StoreSize::appStorePhone61:
        return 1000.0 / 2556;
    case StoreSize::appStorePad:
        return 1000.0 / 2732;
    case StoreSize::playPhone:
        return 1000.0 / 1920;
    }
    return 1;
}

void FramesModel::refreshPreview()
{
    // The main shot has to come first, since the renderer takes image 0 as the main one.
    QList<QImage> images { FramesModelLocal::reduced(source()) };
    for (const QImage& other : otherImages)
        images << FramesModelLocal::reduced(other);
    const quint64 generation = ++previewGeneration;
    // The job gets copies of all it needs and only carries this guarded pointer along. It is
    // looked into on the main thread alone, where the model may be gone by then.
    const QPointer<FramesModel> self(this);
    GlobalQueue::pool().start([self, generation, images, settings = current, url = rendered->context.url] {
        std::optional<QImage> image
            = FrameRenderer::compose(images, settings, url, previewScale(settings.output));
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, settings, image = image.value_or(QImage())] {
                if (!self || generation != self->previewGeneration)
                    return;
                // A failed render arrives as a null image and clears the preview. The settings are
                // kept with it so that sizeLabel() can tell whether the preview is current.
                self->previewImage = image;
                self->previewSettings = settings;
                emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

ShotPtr FramesModel::composeShot() const
{
    QList<QImage> images { source() };
    images << otherImages;
    const std::optional<QImage> image = FrameRenderer::compose(images, current, rendered->context.url, 1);
    if (!image)
        return nullptr;
    ShotPtr composed = PlusImaging::shotWithImage(*rendered, *image);
    // The canvas has no alpha channel, whatever the source shot had.
    composed->hasAlpha = false;
    // Store sizes are meant in pixels, so the shot counts one pixel per point.
    if (current.output != StoreSize::fit)
        composed->scale = 1;
    return composed;
}

// These labels also become part of file names. Only the browser's follows the language.
QString FramesModel::deviceLabel(DeviceKind device)
{
    switch (device) {
    case DeviceKind::phone61:
        return QStringLiteral("6,1″");
    case DeviceKind::phone67:
        return QStringLiteral("6,7″");
    case DeviceKind::android:
        return QStringLiteral("Android");
    case DeviceKind::tablet:
        return QStringLiteral("Tablet");
    case DeviceKind::laptop:
        return QStringLiteral("Laptop");
    case DeviceKind::browser:
        return Lang::pick(QStringLiteral("Browser"), QStringLiteral("Trình duyệt"));
    }
    return {};
}

QString FramesModel::fileName(const QString& title, DeviceKind device, QSize size)
{
    return PlusFiles::baseName(title) + QLatin1Char(' ') + deviceLabel(device) + QLatin1Char(' ')
        + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height())
        + QStringLiteral(".png");
}

void FramesModel::save()
{
    const ShotPtr composed = composeShot();
    if (!composed)
        return;
    // Named after the composed image's real size, which for "fit" is known only now.
    const QString name = fileName(PlusFiles::titleOf(editor.data()), current.device, composed->image.size());
    const std::optional<QByteArray> png = ImageCodec::pngData(composed->image, 72 * composed->scale);
    PlusFiles::Written written;
    if (png)
        written = PlusFiles::writeNew(PlusFiles::saveFolder(), name, *png);
    // Also taken when encoding failed, because the path then was never set.
    if (!written.path) {
        qCWarning(lcPlus) << "A store image was not written:" << written.error;
        PlusToast::show(
            Lang::pick(QStringLiteral("Could not save the image"), QStringLiteral("Không lưu được ảnh")),
            std::nullopt, KivMood::error);
        return;
    }
    if (reveal)
        reveal(*written.path);
    PlusToast::show(Lang::pick(QStringLiteral("Store image saved"), QStringLiteral("Đã lưu ảnh store")),
        QFileInfo(*written.path).fileName(), KivMood::saved);
}

QString FramesModel::sizeLabel() const
{
    if (const std::optional<QSize> pixels = StoreSizes::pixels(current.output))
        return QString::number(pixels->width()) + QStringLiteral(" × ") + QString::number(pixels->height());
    // An estimate from a preview of other settings would be wrong, so the label stays empty until
    // the matching one arrives.
    if (previewImage.isNull() || previewSettings != current)
        return {};
    // The width the preview's main shot was reduced to, as ImageCodec::downscale makes it.
    const int width = source().width();
    const double factor = std::max(width / double(previewWidth), 1.0);
    // Undoes the reduction: a source 1500 wide was reduced to 500, so f = 3 and a preview 700 wide
    // is reported as 2100. Working from the truncated width keeps f true to the real reduction.
    const double f = width / double(std::max(static_cast<int>(width / factor), 1));
    return QStringLiteral("≈ ") + QString::number(static_cast<long long>(previewImage.width() * f))
        + QStringLiteral(" × ") + QString::number(static_cast<long long>(previewImage.height() * f));
}
