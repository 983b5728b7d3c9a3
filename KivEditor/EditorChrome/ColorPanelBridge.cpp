/*
 * Routes one reused colour dialog to one client at a time. attach() replaces the client and its
 * callback, changed() forwards edits, and forget() cuts the link while leaving the dialog as it
 * is.
 */
#include "KivEditor/EditorChrome/ColorPanelBridge.h"

#include "KivKit/Language/Lang.h"

#include <QColorDialog>

ColorPanelBridge& ColorPanelBridge::shared()
{
    // Allocated once and never deleted, so no destructor runs during static teardown.
    static ColorPanelBridge* bridge = new ColorPanelBridge;
    return *bridge;
}

QColorDialog* ColorPanelBridge::panel()
{
    if (!dialog) {
        dialog = new QColorDialog;
        // Closing only hides the dialog, which keeps it for the next client.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::NoButtons);
        dialog->setModal(false);
        dialog->setWindowTitle(Lang::pick(QStringLiteral("Colours"), QStringLiteral("Màu")));
        connect(dialog, &QColorDialog::currentColorChanged, this, &ColorPanelBridge::changed);
    }
    return dialog;
}

void ColorPanelBridge::attach(const QColor& color, QObject* owner, std::function<void(const QColor&)> report)
{
    client = owner;
    callback = std::move(report);
    attached = true;
    QColorDialog* p = panel();
    {
        // Showing the client's colour is no edit.
        const QSignalBlocker quiet(p);
        p->setCurrentColor(color);
    }
    p->show();
    p->raise();
    p->activateWindow();
}

void ColorPanelBridge::detach(QObject* owner)
{
    // A null owner never matches, and a client that was replaced cannot cut off its successor.
    if (attached && client && client == owner)
        forget();
}

void ColorPanelBridge::forget()
{
    client = nullptr;
    callback = {};
    attached = false;
}

void ColorPanelBridge::changed(const QColor& color)
{
    if (!attached)
        return;
    // The client was destroyed without detaching. Its callback may refer to it, so it is dropped
    // instead of called.
    if (!client) {
        forget();
        return;
    }
    if (callback)
        callback(color);
}
