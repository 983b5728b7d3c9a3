#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// On-device translation of one text into a target language. Nothing is sent anywhere. Main thread.
//
// No on-device engine for the languages Vantle reads is installed on the systems it runs on, so
// the standard translator answers `unavailable`; the panel then shows the text with a note.
class Translator {
public:
    virtual ~Translator() = default;

    // Whether this system can translate on the device at all.
    virtual bool isAvailable() const = 0;
    // Translates `text` from `source` (none: the engine decides) into `target`. The completion
    // runs once, on the main thread, with the translation or none when translating failed.
    virtual void translate(const QString& text, const std::optional<QString>& source, const QString& target,
        std::function<void(std::optional<QString>)> completion)
        = 0;

    // The translator of this system (replaceable for tests).
    static Translator& shared();
    static void setShared(std::shared_ptr<Translator> translator);
};
