/*
 * Turns the frame settings into JSON and back, and keeps them in a UserDefaults store. Saving
 * writes the whole object under storeKey, and loading goes through fromJson(), which accepts all
 * members or none. The overloads without an argument use the standard store.
 */
#include "KivPlus/Frames/FrameSettings.h"

#include "KivPlus/Shared/PlusJson.h"
#include "Platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

// Stops at the first character that is neither space nor tab. An empty title or one of tabs gives
// false, a lone line break gives true.
bool FrameSettings::hasHeadline() const
{
    for (const QChar c : title) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return true;
    }
    return false;
}

QByteArray FrameSettings::toJson() const
{
    // Enums are stored by their raw names, so reordering their cases keeps old data readable. The
    // keys must match those in fromJson().
    const QJsonObject object {
        { QStringLiteral("device"), rawValue(device) },
        { QStringLiteral("autoDevice"), autoDevice },
        { QStringLiteral("layout"), rawValue(layout) },
        { QStringLiteral("bleed"), bleed },
        { QStringLiteral("gradient"), gradient },
        { QStringLiteral("title"), title },
        { QStringLiteral("titleOnTop"), titleOnTop },
        { QStringLiteral("output"), rawValue(output) },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<FrameSettings> FrameSettings::fromJson(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Each member is read as an optional, so a missing one differs from a stored false or 0.
    const auto device = PlusJson::raw<DeviceKind>(object, QStringLiteral("device"));
    const auto autoDevice = PlusJson::boolean(object, QStringLiteral("autoDevice"));
    const auto layout = PlusJson::raw<FrameLayout>(object, QStringLiteral("layout"));
    const auto bleed = PlusJson::boolean(object, QStringLiteral("bleed"));
    const auto gradient = PlusJson::integer(object, QStringLiteral("gradient"));
    const auto title = PlusJson::string(object, QStringLiteral("title"));
    const auto titleOnTop = PlusJson::boolean(object, QStringLiteral("titleOnTop"));
    const auto output = PlusJson::raw<StoreSize>(object, QStringLiteral("output"));
    if (!device || !autoDevice || !layout || !bleed || !gradient || !title || !titleOnTop || !output)
        return std::nullopt;
    // The values are matched by position, so their order must follow the declaration of the
    // struct's fields.
    return FrameSettings { *device, *autoDevice, *layout, *bleed, *gradient, *title, *titleOnTop, *output };
}

FrameSettings FrameSettings::load(UserDefaults& store)
{
    const std::optional<QByteArray> data = store.dataValue(storeKey);
    if (!data)
        return {};
    // Rejected data counts as no data; the stored bytes stay as they are until the next save().
    return fromJson(*data).value_or(FrameSettings {});
}

FrameSettings FrameSettings::load()
{
    return load(UserDefaults::standard());
}

void FrameSettings::save(UserDefaults& store) const
{
    store.setData(storeKey, toJson());
}

void FrameSettings::save() const
{
    save(UserDefaults::standard());
}
