#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "BuildInfo.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vantle"));
    QApplication::setApplicationVersion(QString::fromLatin1(BuildInfo::version));
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap glyph(22, 22);
    glyph.fill(Qt::transparent);
    {
        QPainter painter(&glyph);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0xFF, 0x6B, 0x3D), 2));
        painter.drawRoundedRect(QRectF(3, 4, 16, 14), 3, 3);
    }
    QSystemTrayIcon tray { QIcon(glyph) };
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Vantle"), &app, &QApplication::quit);
    QObject::connect(&tray, &QSystemTrayIcon::activated, &menu, [&] { menu.popup(QCursor::pos()); });
    tray.show();
    return app.exec();
}
