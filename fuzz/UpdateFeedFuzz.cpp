// Any bytes as the update feed's answer (the first byte picks the HTTP status and whether the
// transfer completed): the judgement is available only for a newer version than the running one,
// names it, and a page it names is a web page; the version order never contradicts itself.
#include "FuzzSupport.h"

#include "KivShell/Updates/UpdateChecker.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    if (size < 1)
        return 0;
    static const int statuses[] = { 200, 200, 200, 204, 206, 299, 301, 404, 500, 0 };
    const int status = statuses[data[0] % std::size(statuses)];
    const bool complete = (data[0] & 0x80) == 0;
    const QByteArray body = FuzzSupport::bytes(data + 1, size - 1);
    const QString current = QStringLiteral("1.4.2");
    const UpdateStatus judged = UpdateChecker::judge(complete, status, body, current);
    if (judged.kind != UpdateStatus::Kind::available && judged.kind != UpdateStatus::Kind::latest
        && judged.kind != UpdateStatus::Kind::failed)
        std::abort();
    if ((status < 200 || status > 299 || !complete) && judged.kind != UpdateStatus::Kind::failed)
        std::abort();
    if (judged.isAvailable()) {
        if (judged.version.isEmpty() || !UpdateChecker::isNewer(judged.version, current))
            std::abort();
        if (judged.url && (!judged.url->isValid() || judged.url->scheme().isEmpty()))
            std::abort();
    }
    // The body's text as two versions: neither is newer than itself, and at most one is newer
    // than the other.
    const QString text = QString::fromUtf8(body.left(256));
    const qsizetype middle = text.size() / 2;
    const QString first = text.left(middle);
    const QString second = text.mid(middle);
    if (UpdateChecker::isNewer(first, first) || UpdateChecker::isNewer(second, second))
        std::abort();
    if (UpdateChecker::isNewer(first, second) && UpdateChecker::isNewer(second, first))
        std::abort();
    return 0;
}
