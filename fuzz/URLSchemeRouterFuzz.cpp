// Any text as a link: parsing, the batch limits and the shown texts must never crash, and a file
// route always names a path.
#include "KivShell/Support/URLSchemeRouter.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "URLSchemeRouterFuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = [] {
        qputenv("XDG_CONFIG_HOME", QByteArray("/nonexistent-vantle-fuzz"));
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QUrl url(text);
    if (const std::optional<URLSchemeRouter::Route> route = URLSchemeRouter::parse(url)) {
        if (const auto* file = std::get_if<URLSchemeRouter::File>(&route->action);
            file && file->path.isEmpty())
            std::abort();
    }
    (void)URLSchemeRouter::limitBatch({ url, url, QUrl(QStringLiteral("vantle://load/clipboard")) });
    if (URLSchemeRouter::shownText(text).size() > URLSchemeRouter::maxShownLength)
        std::abort();
    return 0;
}
