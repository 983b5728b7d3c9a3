/*
 * Reads the stored analytics setting as a three-way decision and routes an event by it. track
 * never empties the queue, so a change of decision needs a separate flush or discard of the held
 * events.
 */
#include "Vantle/Lifecycle/UsageGate.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

namespace UsageGate {

UsageConsent consent()
{
    return consent(AppSettings::shared().store());
}

UsageConsent consent(const UserDefaults& store)
{
    const std::optional<bool> stored = store.boolValue(AppSettings::Keys::analyticsEnabled);
    if (!stored)
        return UsageConsent::undecided;
    return *stored ? UsageConsent::granted : UsageConsent::refused;
}

void track(
    UsageSender& sender, UsageConsent consent, const QString& event, const QMap<QString, QString>& parameters)
{
    switch (consent) {
    case UsageConsent::undecided:
        // With 20 events held the 21st is dropped, so the earliest ones are kept.
        if (sender.pending().size() < pendingLimit)
            sender.pending().append(UsageEvent { event, parameters });
        break;
    case UsageConsent::granted:
        sender.send(UsageEvent { event, parameters });
        break;
    case UsageConsent::refused:
        break;
    }
}

} // namespace UsageGate
