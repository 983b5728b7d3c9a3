// Writes one editor draft into the data folder given as its argument, prints the draft's
// annotations as JSON on one line, then waits to be killed. With "rewrite" as a second argument the
// shot is a 4K one and the draft is written again and again after the line, so that a kill lands in
// the middle of a write.
#include "KivEditor/EditorDrafts.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <random>
#include <thread>

namespace {

struct ChildWindow : EditorDraftWindow {
    EditorDocumentPtr document;
    EditorDocumentPtr editorDocument() const override { return document; }
    int tick = 1;
    int modelTick() const override { return tick; }
    std::optional<int> deliveredTick() const override { return std::nullopt; }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool rewrite = argc > 2 && QByteArray(argv[2]) == "rewrite";
    QImage image(rewrite ? QSize(3840, 2160) : QSize(60, 40), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 40, 60));
    // Noise, so that encoding the base image takes as long as a real screen's.
    for (int y = 0; rewrite && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y * 13) % 251, (x * y) % 253, (x ^ y) % 255);
    }
    auto shot = std::make_shared<Shot>(image, 2.0);
    QList<Annotation> annotations;
    std::mt19937 random(99);
    for (AnnotationKind kind : allCases<AnnotationKind>()) {
        if (kind == AnnotationKind::image)
            continue;
        Annotation a(kind);
        a.points = { QPointF(random() % 60, random() % 40), QPointF(random() % 60, random() % 40) };
        a.rect = QRectF(random() % 50, random() % 30, 5 + random() % 10, 5 + random() % 10);
        a.text = QStringLiteral("Chú thích %1").arg(random() % 100);
        annotations.append(a);
    }
    ChildWindow window;
    window.document = EditorDocument::create(shot, annotations);
    EditorDrafts drafts([folder] { return std::optional(folder); });
    drafts.autosave(&window);
    drafts.flush();
    QJsonArray json;
    for (const Annotation& a : annotations)
        json.append(a.toJson());
    std::printf("%s\n", QJsonDocument(json).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    for (;;) {
        if (!rewrite) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        window.document->add(Annotation(AnnotationKind::arrow));
        ++window.tick;
        drafts.autosave(&window);
        drafts.flush();
    }
}
