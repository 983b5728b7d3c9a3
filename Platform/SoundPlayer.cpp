#include "Platform/SoundPlayer.h"

#include "Platform/Log.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#ifdef VANTLE_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace {

#ifdef VANTLE_HAVE_CANBERRA

struct ContextDeleter {
    void operator()(ca_context* context) const { ca_context_destroy(context); }
};

class CanberraPlayer final : public SoundPlayer {
public:
    CanberraPlayer(std::unique_ptr<ca_context, ContextDeleter> context, QByteArray eventID)
        : context(std::move(context))
        , eventID(std::move(eventID))
    { }

    void stop() override { ca_context_cancel(context.get(), playID); }

    void setVolume(double value) override { volume = std::clamp(value, 0.0, 1.0); }

    void play() override
    {
        // The service takes the volume in decibels; silence is as low as it goes.
        const double decibels = volume > 0.0 ? 20.0 * std::log10(volume) : -100.0;
        const QByteArray level = QByteArray::number(decibels, 'f', 2);
        const int result = ca_context_play(context.get(), playID, CA_PROP_EVENT_ID, eventID.constData(),
            CA_PROP_CANBERRA_VOLUME, level.constData(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
        if (result != CA_SUCCESS && !reported) {
            reported = true;
            qCInfo(lcPlatform) << "Platform sound: cannot play" << eventID << ca_strerror(result);
        }
    }

private:
    static constexpr uint32_t playID = 1;
    std::unique_ptr<ca_context, ContextDeleter> context;
    QByteArray eventID;
    double volume = 1.0;
    bool reported = false;
};

#endif

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::openEvent(const QString& eventID)
{
#ifdef VANTLE_HAVE_CANBERRA
    ca_context* raw = nullptr;
    if (ca_context_create(&raw) != CA_SUCCESS || !raw)
        return nullptr;
    std::unique_ptr<ca_context, ContextDeleter> context(raw);
    ca_context_change_props(context.get(), CA_PROP_APPLICATION_NAME, "Vantle", CA_PROP_APPLICATION_ID,
        "app.olvenna.vantle", nullptr);
    if (ca_context_open(context.get()) != CA_SUCCESS)
        return nullptr;
    return std::make_unique<CanberraPlayer>(std::move(context), eventID.toUtf8());
#else
    Q_UNUSED(eventID);
    return nullptr;
#endif
}
