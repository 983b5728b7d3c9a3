#include "KivKit/Clipboard/Clipboard.h"

#include "KivKit/Clipboard/ClipboardImage.h"
#include "KivKit/Image/ImageCodec.h"
#include "Platform/ForeignNameLink.h"
#include "Platform/MainQueue.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

namespace Clipboard {

namespace {

// What the clipboard holds for an image copy. On X11 the owner answers each paste request itself,
// so the promise of PNG data is this object: every request is served from the provider, which
// encodes at most once. The clipboard owns and deletes this object when something else is copied;
// the provider lives on in the background job for as long as that needs it.
class PromisedImageData final : public QMimeData {
public:
    explicit PromisedImageData(std::shared_ptr<ClipboardImage> provider)
        : m_provider(std::move(provider))
        , m_types(ClipboardImage::offeredTypes())
    { }

    QStringList formats() const override { return m_types; }

    bool hasFormat(const QString& mimeType) const override { return m_types.contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        Q_UNUSED(type);
        if (!m_types.contains(mimeType))
            return {};
        const std::optional<QByteArray> bytes = m_provider->data(mimeType);
        if (!bytes)
            return {};
        return *bytes;
    }

private:
    const std::shared_ptr<ClipboardImage> m_provider;
    const QStringList m_types;
};

std::shared_ptr<ClipboardImage>& latestProvider()
{
    static std::shared_ptr<ClipboardImage> provider;
    return provider;
}

bool isImageFile(const QString& path)
{
    static const QMimeDatabase database;
    return database.mimeTypeForFile(path).name().startsWith(QLatin1String("image/"));
}

} // namespace

void copyImage(const QImage& image, double scale)
{
    Q_ASSERT(MainQueue::isMainThread());
    auto provider = std::make_shared<ClipboardImage>(image, scale);
    latestProvider() = provider;
    QGuiApplication::clipboard()->setMimeData(new PromisedImageData(provider), QClipboard::Clipboard);

    // The background job only fills the provider's cache; it never writes to the clipboard, so a
    // late encoding cannot replace whatever was copied after this image. A provider that a later
    // image copy has already released is not encoded at all.
    std::weak_ptr<ClipboardImage> weak = provider;
    GlobalQueue::async([weak] {
        if (const auto alive = weak.lock())
            alive->encode();
    });
}

void copyString(const QString& text)
{
    Q_ASSERT(MainQueue::isMainThread());
    // Setting the text replaces what was there. Emptying the clipboard first would cost a round
    // trip to the X server, and a clipboard manager that sees it empty may put its last entry
    // back in between.
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void copyText(const QString& text, const std::optional<QByteArray>& png)
{
    Q_ASSERT(MainQueue::isMainThread());
    if (!png) {
        copyString(text);
        return;
    }
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(ClipboardImage::pngType, *png);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QImage> readImage()
{
    Q_ASSERT(MainQueue::isMainThread());
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!contents)
        return std::nullopt;

    for (const QString& type : { ClipboardImage::pngType, ClipboardImage::tiffType }) {
        if (!contents->hasFormat(type))
            continue;
        const QByteArray bytes = contents->data(type);
        if (!bytes.isEmpty())
            return ImageCodec::decodeData(bytes);
    }

    if (contents->hasUrls()) {
        for (const QUrl& url : contents->urls()) {
            if (!url.isLocalFile())
                continue;
            if (const QString path = ForeignNameLink::localFile(url); isImageFile(path))
                return ImageCodec::decodeFile(path);
        }
    }
    return std::nullopt;
}

ImageSource readImageSource()
{
    Q_ASSERT(MainQueue::isMainThread());
    const QMimeData* contents = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!contents)
        return {};
    for (const QString& type : { ClipboardImage::pngType, ClipboardImage::tiffType }) {
        if (!contents->hasFormat(type))
            continue;
        const QByteArray bytes = contents->data(type);
        if (!bytes.isEmpty())
            return { bytes, {} };
    }
    if (contents->hasUrls()) {
        for (const QUrl& url : contents->urls()) {
            if (!url.isLocalFile())
                continue;
            if (const QString path = ForeignNameLink::localFile(url); isImageFile(path))
                return { {}, path };
        }
    }
    return {};
}

std::shared_ptr<ClipboardImage> currentImageProvider()
{
    return latestProvider();
}

} // namespace Clipboard
