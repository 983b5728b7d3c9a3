// Any answer of the share service to a new link (a status, a body, with or without a transport
// error): it gives a link only for 201, and otherwise a reason the failure toast shows on one short
// line, never empty, whatever text the body carried.
#include "FuzzSupport.h"

#include "Vantle/Share/ShareAnswer.h"

#include <QChar>

#include <cstdlib>

namespace {

constexpr int statuses[] = { 0, 200, 201, 400, 401, 403, 404, 408, 413, 429, 500, 502, 503, 504 };

bool shownOnOneLine(const QString& reason)
{
    if (reason.isEmpty() || reason.front() == u' ' || reason.back() == u' '
        || reason.contains(QStringLiteral("  ")))
        return false;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < reason.size(); ++i, ++characters) {
        char32_t code = reason.at(i).unicode();
        if (reason.at(i).isHighSurrogate() && i + 1 < reason.size() && reason.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(reason.at(i), reason.at(++i));
        const QChar::Category category = QChar::category(code);
        if ((QChar::isSpace(code) && code != U' ') || category == QChar::Other_Control
            || category == QChar::Other_Format || category == QChar::Other_Surrogate
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return false;
    }
    return characters <= ShareAnswer::maxShownText + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    if (size < 1)
        return 0;
    // The first byte picks the status and whether the transport failed; the rest is the body, and
    // for a transport failure its text too.
    const int status = statuses[data[0] % std::size(statuses)];
    const bool transportFailed = data[0] & 0x80;
    const QByteArray body = FuzzSupport::bytes(data + 1, size - 1);
    const std::optional<QString> transport
        = transportFailed ? std::optional<QString>(QString::fromUtf8(body)) : std::nullopt;
    const QDateTime now = QDateTime(QDate(2026, 5, 17), QTime(10, 20, 30), Qt::UTC);
    const std::optional<QJsonObject> json = ShareAnswer::object(body);
    const std::variant<SharedLink, QString> answer = ShareAnswer::read(status, json, transport, now);
    if (std::holds_alternative<SharedLink>(answer)) {
        if (status != 201)
            std::abort();
        return 0;
    }
    if (!shownOnOneLine(std::get<QString>(answer)))
        std::abort();
    return 0;
}
