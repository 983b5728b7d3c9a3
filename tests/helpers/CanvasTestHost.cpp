// A stand-in for the editor window, for tests and for looking at the canvas: one canvas over an
// image file or a package. Commands come one per line on standard input:
//   tool <name>        picks a tool by its stored name ("arrow", "rect", "pixelate", "select", …)
//   zoom <z>           zooms about the view's centre
//   where              prints "at <x> <y> <k>": the screen point of image pixel (0, 0) and the
//                      view points per image pixel
//   snap <0|1>, dark <0|1>, region <x> <y> <w> <h>, select-all
//   quit               writes the flattened render (and the package) and ends
// It prints "ready" and the first "at" line once the window is shown.
#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/CanvasView/CanvasView.h"
#include "KivEditor/CanvasView/EditorCanvasController.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/Formats/RawEnum.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace {

class HostController : public QObject, public EditorCanvasController {
public:
    void performEscape() override { }
};

void printWhere(CanvasView* canvas)
{
    const QPointF origin = canvas->mapToGlobal(canvas->imageToView(QPointF(0, 0)));
    std::printf("at %.3f %.3f %.6f\n", origin.x(), origin.y(), canvas->input().viewport.k());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: CanvasTestHost <image or package> <render.png> [package]\n");
        return 2;
    }
    EditorDocumentPtr document;
    if (QFileInfo(args[1]).isDir()) {
        auto read = EditorDocument::readPackage(args[1]);
        if (auto* opened = std::get_if<EditorDocumentPtr>(&read))
            document = *opened;
    } else if (ShotPtr shot = EditorDocument::shotFromImageFile(args[1])) {
        document = EditorDocument::create(shot);
    }
    if (!document) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args[1]));
        return 1;
    }
    EditorModel model(document);
    HostController controller;
    model.controller = &controller;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantle canvas host"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* canvas = new CanvasView(model, &window);
    layout->addWidget(canvas);
    window.resize(1000, 700);
    window.show();

    const auto finish = [&] {
        QImage render = document->renderFlattened();
        render.save(args[2]);
        if (args.size() > 3)
            EditorDocument::writePackage(document->makeSaveSnapshot(), args[3]);
        app.quit();
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    const auto run = [&](const QByteArray& line) {
        const QList<QByteArray> words = line.split(' ');
        const QByteArray command = words.value(0);
        if (command == "tool") {
            if (const auto tool = fromRaw<EditorTool>(QString::fromLatin1(words.value(1))))
                model.setTool(*tool);
        } else if (command == "zoom") {
            canvas->setZoom(words.value(1).toDouble());
        } else if (command == "snap") {
            model.setSnap(words.value(1) == "1");
        } else if (command == "region" && words.size() == 5) {
            model.setRegion(
                QRectF(words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[4].toDouble()));
        } else if (command == "dark") {
            QPalette palette = QApplication::palette();
            const bool dark = words.value(1) == "1";
            palette.setColor(QPalette::Window, dark ? QColor(30, 32, 36) : QColor(239, 239, 239));
            palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
            QApplication::setPalette(palette);
        } else if (command == "select-all") {
            QSet<QUuid> ids;
            for (const Annotation& a : document->annotations())
                ids.insert(a.id);
            model.setSelection(ids);
        } else if (command == "quit") {
            input.setEnabled(false);
            finish();
            return;
        }
        printWhere(canvas);
    };
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        // Several lines may arrive at once: every buffered one is run.
        do {
            const QByteArray line = in.readLine();
            if (line.isEmpty()) {
                input.setEnabled(false);
                finish();
                return;
            }
            run(line.trimmed());
        } while (in.canReadLine() && input.isEnabled());
    });
    QTimer::singleShot(400, &window, [&] {
        std::printf("ready\n");
        printWhere(canvas);
    });
    return app.exec();
}
