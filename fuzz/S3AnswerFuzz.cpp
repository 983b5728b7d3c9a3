// Any bytes as an S3-compatible store's error answer: the code and message read out of the XML
// are pieces of the body, and the text shown to the user is made without crashing.
#include "FuzzSupport.h"

#include "KivShell/Uploads/UploaderAnswer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    if (size < 1)
        return 0;
    // The first byte picks the status, so that success, client and server answers all come up.
    static const int statuses[] = { 200, 204, 301, 400, 403, 404, 409, 500, 503, 599 };
    const int status = statuses[data[0] % std::size(statuses)];
    const QByteArray body = FuzzSupport::bytes(data + 1, size - 1);
    const UploaderAnswer::Answer answer = UploaderAnswer::fromHttp(status, body);
    if (answer.status != status || (status < 300) != !answer.failure)
        std::abort();
    if (answer.failure) {
        const QString text = QString::fromUtf8(body);
        for (const std::optional<QString>& part : { answer.failure->code, answer.failure->message }) {
            if (part && !text.contains(*part))
                std::abort();
        }
        (void)answer.failure->errorDescription();
    }
    return 0;
}
