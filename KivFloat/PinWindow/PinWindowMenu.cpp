/*
 * Builds a pin's context menu and the texts that describe the pin. Entries that act on the pin go
 * through one local helper, which holds the window weakly and passes it to the entry's handler on
 * a click. Handlers call the window's own setters, or make a fresh shot and give it to a hook
 * taken from Kiv::shared(). Texts and ticks are fixed when the menu is built, so a later change
 * shows in the next menu.
 */
#include "KivFloat/PinWindow/PinWindow.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <cmath>

QString PinWindow::opacityText(double alpha)
{
    // An alpha of 0.75 reads "Opacity 75 %".
    return Lang::pick(QStringLiteral("Opacity"), QStringLiteral("Độ mờ")) + QLatin1Char(' ')
        + QString::number(std::lround(alpha * 100)) + QStringLiteral(" %");
}

QString PinWindow::title() const
{
    QString text = Lang::pick(QStringLiteral("Pin "), QStringLiteral("Ghim ")) + QString::number(number)
        + QStringLiteral(" · ") + QString::number(image.width()) + QStringLiteral("×")
        + QString::number(image.height());
    if (locked)
        text += QStringLiteral(" · ") + Lang::pick(QStringLiteral("locked"), QStringLiteral("đã khóa"));
    return text;
}

QMenu* PinWindow::makeMenu()
{
    // The caller owns the menu, so it can outlive the pin; this pointer turns null when the window
    // is destroyed.
    QPointer<PinWindow> self(this);
    auto* menu = new QMenu;
    const auto item = [&](QMenu* into, const QString& text, std::function<void(PinWindow&)> handler) {
        QAction* action = into->addAction(text);
        // With the action as context object, the connection ends with the action.
        QObject::connect(action, &QAction::triggered, action, [self, handler] {
            if (self)
                handler(*self);
        });
        return action;
    };
    item(menu, Lang::pick(QStringLiteral("Copy"), QStringLiteral("Chép")),
        [](PinWindow& pin) { Clipboard::copyImage(pin.image, pin.scale); });
    item(menu, Lang::pick(QStringLiteral("Save"), QStringLiteral("Lưu")), [](PinWindow& pin) {
        const auto save = Kiv::shared().saveAsync;
        if (!save)
            return;
        // The callbacks keep the shot itself and not the pin, so a save that finishes after the
        // pin has closed still reports the same shot.
        const ShotPtr shot = pin.makeShot();
        // A failed save has already said so; nothing more here.
        save(shot, [shot](std::optional<QString> file) {
            const auto didSave = Kiv::shared().didSave;
            if (file && didSave)
                didSave(shot, true, [](const QString&) {});
        });
    });
    item(menu, Lang::pick(QStringLiteral("Annotate"), QStringLiteral("Chú thích")), [](PinWindow& pin) {
        const auto open = Kiv::shared().openEditor;
        if (open)
            open(pin.makeShot());
    });
    menu->addSeparator();
    item(menu, Lang::pick(QStringLiteral("Actual size (100 %)"), QStringLiteral("Kích thước thật (100 %)")),
        [](PinWindow& pin) { pin.setZoom(1); });
    QMenu* opacity = menu->addMenu(Lang::pick(QStringLiteral("Opacity"), QStringLiteral("Độ mờ")));
    // Rounding lets a stored 0.6 match 60 exactly; at 0.75 no entry is ticked.
    const long current = std::lround(alpha * 100);
    for (const int percent : { 100, 80, 60, 40, 20 }) {
        QAction* action = item(opacity, QString::number(percent) + QStringLiteral(" %"),
            [percent](PinWindow& pin) { pin.setOpacity(percent / 100.0); });
        action->setCheckable(true);
        action->setChecked(current == percent);
    }
    item(menu, Lang::pick(QStringLiteral("Lock (click-through)"), QStringLiteral("Khóa (nhấp xuyên qua)")),
        [](PinWindow& pin) { pin.setLocked(true); });
    menu->addSeparator();
    item(menu, Lang::pick(QStringLiteral("Close"), QStringLiteral("Đóng")),
        [](PinWindow& pin) { pin.closePin(); });
    item(menu, Lang::pick(QStringLiteral("Close all pins"), QStringLiteral("Đóng mọi ghim")),
        [](PinWindow& pin) {
            // Without a handler for the whole group, the entry closes this pin alone.
            if (pin.onCloseAll)
                pin.onCloseAll();
            else
                pin.closePin();
        });
    return menu;
}
