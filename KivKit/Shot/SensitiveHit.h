#pragma once

#include "KivKit/Formats/RawEnum.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QRectF>
#include <QString>

#include <optional>

// One finding of the sensitive-information scanner; `rect` is in the space of the lines it was found in.
struct SensitiveHit {
    enum class Kind {
        phone,
        email,
        card,
        nationalID,
        otp,
        token,
        crypto,
        bankAccount,
    };

    Kind kind = Kind::phone;
    QString text;
    QRectF rect;

    bool operator==(const SensitiveHit& other) const;

    // {"kind": stored value, "text": …, "rect": [[x, y], [w, h]]}
    QJsonObject toJson() const;
    static std::optional<SensitiveHit> fromJson(const QJsonValue& value);
};

template <> struct RawCases<SensitiveHit::Kind> {
    static constexpr std::array<std::pair<SensitiveHit::Kind, const char*>, 8> table { {
        { SensitiveHit::Kind::phone, "phone" },
        { SensitiveHit::Kind::email, "email" },
        { SensitiveHit::Kind::card, "card" },
        { SensitiveHit::Kind::nationalID, "nationalID" },
        { SensitiveHit::Kind::otp, "otp" },
        { SensitiveHit::Kind::token, "token" },
        { SensitiveHit::Kind::crypto, "crypto" },
        { SensitiveHit::Kind::bankAccount, "bankAccount" },
    } };
};
