#include "KivPlus/Watermark/WatermarkLogos.h"

#include "KivPlus/Watermark/WatermarkRenderer.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPointer>

#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace WatermarkLogosLocal {

// The presets name a few logos at most; a logo is capped at 64 MB decoded.
constexpr std::size_t keptLogos = 4;

// A file written again or removed at the same path is another logo.
QString stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return path + QStringLiteral("|-");
    return path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
        + QString::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace WatermarkLogosLocal

struct WatermarkLogos::State {
    struct Entry {
        QString stamp;
        std::shared_future<std::optional<QImage>> logo;
    };
    std::mutex mutex;
    // Oldest first.
    std::vector<Entry> entries;

    // The entry for the stamp, or a new one whose promise the caller must keep.
    std::pair<std::shared_future<std::optional<QImage>>, std::shared_ptr<std::promise<std::optional<QImage>>>>
    find(const QString& stamp)
    {
        std::lock_guard lock(mutex);
        for (const Entry& entry : entries) {
            if (entry.stamp == stamp)
                return { entry.logo, nullptr };
        }
        auto promise = std::make_shared<std::promise<std::optional<QImage>>>();
        std::shared_future<std::optional<QImage>> logo = promise->get_future().share();
        if (entries.size() >= WatermarkLogosLocal::keptLogos)
            entries.erase(entries.begin());
        entries.push_back(Entry { stamp, logo });
        return { logo, promise };
    }
};

WatermarkLogos& WatermarkLogos::shared()
{
    static WatermarkLogos* const logos = [] {
        auto* made = new WatermarkLogos;
        // An export on a worker may be the first to ask: the signal belongs to the main thread.
        if (QCoreApplication* application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return *logos;
}

WatermarkLogos::WatermarkLogos(QObject* parent)
    : QObject(parent)
    , d(std::make_shared<State>())
{ }

WatermarkLogos::~WatermarkLogos() = default;

std::optional<std::optional<QImage>> WatermarkLogos::ifReady(const QString& path)
{
    auto [logo, promise] = d->find(WatermarkLogosLocal::stampOf(path));
    if (promise) {
        GlobalQueue::async([promise, path, self = QPointer(this)] {
            promise->set_value(WatermarkRenderer::loadLogo(path));
            MainQueue::async([self, path] {
                if (self)
                    emit self->ready(path);
            });
        });
        return std::nullopt;
    }
    if (logo.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return logo.get();
}

std::optional<QImage> WatermarkLogos::await(const QString& path)
{
    auto [logo, promise] = d->find(WatermarkLogosLocal::stampOf(path));
    if (promise)
        promise->set_value(WatermarkRenderer::loadLogo(path));
    return logo.get();
}
