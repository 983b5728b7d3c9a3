// Records shots in a loop until it is killed, and reports each shot on standard output once its
// row has been written. Used by HistoryCrashTest, which kills it at random moments.
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Saving/ShotFiles.h"

#include "KivKit/Kiv.h"
#include "Platform/Numbers.h"

#include <QCoreApplication>
#include <QPainter>

#include <cstdio>

namespace {

QImage imageNumber(int n)
{
    QImage image(120 + n % 50, 80, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 200, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(n % 100, 10, 20, 20), Qt::black);
    return image;
}

void report(const char* kind, const ShotPtr& shot)
{
    std::printf("%s %s\n", kind, UuidText::text(shot->id).toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vantle"));
    // Toasts have nowhere to go here.
    Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
    HistoryStore& history = HistoryStore::shared();
    history.flush();
    std::printf("ready\n");
    std::fflush(stdout);

    ShotPtr unsaved;
    for (int n = 0;; ++n) {
        auto shot = std::make_shared<Shot>(imageNumber(n), 1.0 + (n % 2));
        shot->context.appName = QStringLiteral("App %1").arg(n % 4);
        if (n % 4 == 3) {
            // Saving a shot that so far only had a private copy.
            if (unsaved && ShotFiles::save(unsaved)) {
                history.flush();
                report("saved", unsaved);
            }
        } else if (n % 4 == 2) {
            if (ShotFiles::save(shot)) {
                history.flush();
                report("saved", shot);
            }
        } else {
            history.record(shot);
            history.flush();
            report("recorded", shot);
            unsaved = shot;
        }
        QCoreApplication::processEvents();
    }
}
