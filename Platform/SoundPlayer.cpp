/*
 * Plays one sound of the desktop's theme through a table of functions that a module embedded in
 * the program supplies. openEvent() loads that module on first use, opens a context with it and
 * moves the context into a player, whose later calls go through the same table. A player therefore
 * exists only once both the table and its context were obtained. Without VANTLE_HAVE_CANBERRA
 * openEvent() just returns null.
 */
#include "Platform/SoundPlayer.h"

#include "Platform/Log.h"

#ifdef VANTLE_HAVE_CANBERRA
#include "Platform/EmbeddedModule.h"
#include "Platform/SoundModuleApi.h"
#endif

#include <QtGlobal>

#include <algorithm>
#include <cmath>

#ifdef VANTLE_HAVE_CANBERRA
// The sound module's bytes, placed in the program by the build (see CMakeLists.txt).
extern "C" const unsigned char vantleSoundModuleStart[];
extern "C" const unsigned char vantleSoundModuleEnd[];
#endif

namespace {

#ifdef VANTLE_HAVE_CANBERRA

const VantleSoundModule* soundModule()
{
    // The initialiser runs on the first call only and its result is kept, null included, so a
    // failed load is not tried again until the program restarts.
    static const VantleSoundModule* const loaded = []() -> const VantleSoundModule* {
        const auto entry = reinterpret_cast<VantleSoundEntry>(
            EmbeddedModule::load(QStringLiteral("vantle-sound"), vantleSoundModuleStart,
                static_cast<size_t>(vantleSoundModuleEnd - vantleSoundModuleStart), vantleSoundEntryName));
        const VantleSoundModule* table = entry ? entry() : nullptr;
        // The version is compared before any of the function pointers is used, because a table
        // with another layout would be called through the wrong members.
        return table && table->version == vantleSoundModuleVersion ? table : nullptr;
    }();
    return loaded;
}

// unique_ptr calls this only for a non-null context, and such a context came from the module, so
// the table cannot be null here.
struct ContextClose {
    void operator()(void* context) const { soundModule()->close(context); }
};

class CanberraPlayer final : public SoundPlayer {
public:
    CanberraPlayer(std::unique_ptr<void, ContextClose> context, QByteArray eventID)
        : context(std::move(context))
        , eventID(std::move(eventID))
    { }

    void stop() override { soundModule()->cancel(context.get(), playID); }

    void setVolume(double value) override { volume = std::clamp(value, 0.0, 1.0); }

    void play() override
    {
        // The service takes the volume in decibels; silence is as low as it goes.
        const double decibels = volume > 0.0 ? 20.0 * std::log10(volume) : -100.0;
        // Volume 0.5 gives "-6.02" and 1.0 gives "0.00"; zero is handled apart because its
        // logarithm is minus infinity.
        const QByteArray level = QByteArray::number(decibels, 'f', 2);
        const int result = soundModule()->play(context.get(), playID, eventID.constData(), level.constData());
        // The flag is not reset, so a player that keeps failing logs its first failure only.
        if (result != 0 && !reported) {
            reported = true;
            qCInfo(lcPlatform) << "Platform sound: cannot play" << eventID
                               << soundModule()->errorText(result);
        }
    }

private:
    // play() and stop() must share this id, as cancelling finds the sound by it.
    static constexpr unsigned playID = 1;
    std::unique_ptr<void, ContextClose> context;
    QByteArray eventID;
    double volume = 1.0;
    bool reported = false;
};

#endif

} // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::openEvent(const QString& eventID)
{
#ifdef VANTLE_HAVE_CANBERRA
    const VantleSoundModule* module = soundModule();
    if (!module)
        return nullptr;
    std::unique_ptr<void, ContextClose> context(module->open("Vantle", "app.olvenna.vantle"));
    if (!context)
        return nullptr;
    return std::make_unique<CanberraPlayer>(std::move(context), eventID.toUtf8());
#else
    Q_UNUSED(eventID);
    return nullptr;
#endif
}
