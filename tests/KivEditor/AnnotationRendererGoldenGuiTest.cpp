// Every annotation kind rendered over a small application-like screen, against reviewed PNGs of
// our renderer. Set VANTLE_UPDATE_GOLDENS=1 to write new references (then look at each one).
#include "KivEditor/AnnotationRenderer.h"

#include "tests/KivEditor/support/RenderFixtures.h"
#include "tests/KivEditor/support/RenderScenes.h"

#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

#ifndef VANTLE_GOLDEN_DIR
#error "the build names the folder of the reference images"
#endif

namespace {

using namespace RenderFixtures;

TEST(AnnotationRendererGolden, EveryKindLooksAsReviewed)
{
    const QImage base = screen(240, 140);
    const bool update = qEnvironmentVariableIntValue("VANTLE_UPDATE_GOLDENS") == 1;
    const QDir folder(QStringLiteral(VANTLE_GOLDEN_DIR));
    for (const RenderScenes::Scene& scene : RenderScenes::all()) {
        SCOPED_TRACE(scene.name);
        const QImage rendered = AnnotationRenderer::renderImage(base, scene.annotations, scene.options);
        const QString path = folder.filePath(QString::fromLatin1(scene.name) + QStringLiteral(".png"));
        if (update) {
            folder.mkpath(QStringLiteral("."));
            ASSERT_TRUE(rendered.save(path));
            continue;
        }
        const QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
        // Antialiasing may differ by a level or two; a changed drawing differs far more.
        const int differing = differingPixels(rendered, golden, 3);
        if (differing > rendered.width() * rendered.height() / 500) {
            const QString actual
                = QDir::temp().filePath(QString::fromLatin1(scene.name) + QStringLiteral("-actual.png"));
            rendered.save(actual);
            ADD_FAILURE() << differing << " pixels differ; the render is in " << actual.toStdString();
        }
    }
}

} // namespace
