// Any bytes as a package's manifest, over a package that holds a base image and two member images:
// the reader must end and never crash, and what it hands back must be
// a document an editor can hold (every image annotation names an image the document has).
#include "FuzzSupport.h"

#include "KivEditor/EditorDocument.h"

#include <QFile>
#include <QImage>

#include <cstdlib>

namespace {

const char* const memberIds[]
    = { "0C7A54A2-7E0B-4A8D-9F1B-3A52E0F6D2C1", "5B1D9E77-2C4F-4E61-8A0D-7F3C9B2E4A18" };

QString packageFolder()
{
    static const QString folder = [] {
        const QString package = FuzzSupport::scratchFolder() + QStringLiteral("/Fuzz.vantle");
        QDir().mkpath(package + QStringLiteral("/images"));
        QImage base(6, 4, QImage::Format_ARGB32);
        base.fill(Qt::darkCyan);
        base.save(package + QStringLiteral("/base.png"), "PNG");
        QImage member(3, 3, QImage::Format_ARGB32);
        member.fill(Qt::yellow);
        for (const char* id : memberIds)
            member.save(
                package + QStringLiteral("/images/") + QLatin1String(id) + QStringLiteral(".png"), "PNG");
        return package;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication<QGuiApplication>();
    const QString package = packageFolder();
    QFile manifest(package + QStringLiteral("/document.json"));
    if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    manifest.write(FuzzSupport::bytes(data, size));
    manifest.close();

    auto result = EditorDocument::readPackage(package);
    if (const auto* document = std::get_if<EditorDocumentPtr>(&result)) {
        const EditorDocumentPtr& read = *document;
        if (!read || read->shot()->image.isNull())
            std::abort();
        if (read->images().size() > qsizetype(std::size(memberIds)))
            std::abort();
        for (const Annotation& annotation : read->annotations()) {
            if (annotation.kind == AnnotationKind::image
                && (!annotation.imageID || !read->images().contains(*annotation.imageID)))
                std::abort();
        }
    } else if (std::get<EditorDocument::FileError>(result).description().isEmpty()) {
        std::abort();
    }
    return 0;
}
