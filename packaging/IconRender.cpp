// Draws the program's icon for the desktop's menus and launchers: the mascot, as PNG files at the
// sizes icon themes ask for and as one SVG, into an icon-theme folder tree given as the argument.
#include "KivKit/UI/Mascot.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <icons folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
    for (const int size : { 16, 24, 32, 48, 64, 128, 256, 512 }) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QImage image = Mascot::image(KivMood::ready, true, size);
        if (!QDir().mkpath(folder) || !image.save(folder + QStringLiteral("/vantle.png"))) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    const QString scalable = root + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(scalable))
        return 1;
    QSvgGenerator svg;
    svg.setFileName(scalable + QStringLiteral("/vantle.svg"));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("Vantle"));
    QPainter painter;
    if (!painter.begin(&svg))
        return 1;
    painter.setRenderHint(QPainter::Antialiasing);
    Mascot::draw(painter, KivMood::ready, QRectF(0, 0, 256, 256), true, true);
    return painter.end() ? 0 : 1;
}
