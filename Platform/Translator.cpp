#include "Platform/Translator.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// What this system offers: nothing translates on the device.
class UnavailableTranslator final : public Translator {
public:
    bool isAvailable() const override { return false; }
    void translate(const QString&, const std::optional<QString>&, const QString&,
        std::function<void(std::optional<QString>)> completion) override
    {
        // Queued, so the completion runs from the event loop after translate() has returned, not
        // inside the caller's own call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [completion] { completion(std::nullopt); }, Qt::QueuedConnection);
    }
};

std::shared_ptr<Translator>& translatorSlot()
{
    static std::shared_ptr<Translator> slot = std::make_shared<UnavailableTranslator>();
    return slot;
}

} // namespace

Translator& Translator::shared()
{
    return *translatorSlot();
}

void Translator::setShared(std::shared_ptr<Translator> translator)
{
    // Null puts the unavailable translator back, so shared() always has an object to refer to.
    translatorSlot() = translator ? std::move(translator) : std::make_shared<UnavailableTranslator>();
}
