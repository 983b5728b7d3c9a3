// Any bytes as what a later launch sends over the single-instance socket: the reader must end,
// never crash, keep to its link limit, and hand on only absolute links.
#include "FuzzSupport.h"

#include "Platform/SingleInstance.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const SingleInstance::Message message = SingleInstance::readMessage(bytes);
    if (message.state != SingleInstance::Message::State::complete && !message.urls.isEmpty())
        std::abort();
    if (message.urls.size() > SingleInstance::maximumUrls)
        std::abort();
    for (const QUrl& url : message.urls) {
        if (!url.isValid() || url.scheme().isEmpty())
            std::abort();
    }
    // Bytes arrive in pieces: every shorter prefix is either foreign, incomplete, or complete with
    // the same links.
    const SingleInstance::Message prefix = SingleInstance::readMessage(bytes.left(bytes.size() / 2));
    if (prefix.state == SingleInstance::Message::State::complete
        && (message.state != SingleInstance::Message::State::complete || prefix.urls != message.urls))
        std::abort();
    if (prefix.state == SingleInstance::Message::State::foreign
        && message.state != SingleInstance::Message::State::foreign)
        std::abort();
    return 0;
}
