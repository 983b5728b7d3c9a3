#include "KivKit/UI/PromptKeys.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace PromptKeys {

namespace PromptKeysLocal {

// A push button that takes Return only while it is the dialog's default: no other button claims
// Return when it gets the focus, and the default stays where it was put.
void onlyDefaultTakesReturn(QWidget& dialog, QPushButton* returnButton)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        if (button != returnButton)
            button->setDefault(false);
    }
}

} // namespace PromptKeysLocal

void assign(QMessageBox& box, QPushButton* returnButton, QAbstractButton* escapeButton)
{
    PromptKeysLocal::onlyDefaultTakesReturn(box, returnButton);
    if (returnButton)
        box.setDefaultButton(returnButton);
    box.setEscapeButton(escapeButton);
}

void assign(QDialog& dialog, QPushButton* returnButton)
{
    PromptKeysLocal::onlyDefaultTakesReturn(dialog, returnButton);
    if (returnButton)
        returnButton->setDefault(true);
}

QAbstractButton* exec(QMessageBox& box)
{
    box.setWindowModality(Qt::ApplicationModal);
    // Once the window is up (the first pass of the modal loop): in front, active, and the focus on
    // the default button, so Space presses the same button as Return.
    const QPointer<QPushButton> initial = box.defaultButton();
    QTimer::singleShot(0, &box, [&box, initial] {
        box.raise();
        box.activateWindow();
        if (initial)
            initial->setFocus(Qt::ActiveWindowFocusReason);
    });
    box.exec();
    return box.clickedButton();
}

} // namespace PromptKeys
