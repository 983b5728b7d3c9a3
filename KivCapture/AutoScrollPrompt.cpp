/*
 * Builds a three-button modal message box in the language Lang::pick selects and turns the pressed
 * button into an Answer. The buttons are kept as pointers, so the result is matched by identity
 * and does not depend on the translated labels. No setting is opened and nothing scrolls here:
 * acting on the answer is the caller's part.
 */
#include "KivCapture/AutoScrollPrompt.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/PromptKeys.h"

#include <QMessageBox>
#include <QPushButton>

namespace AutoScrollPrompt {

Answer ask()
{
    QMessageBox alert;
    alert.setObjectName(QLatin1String(objectName));
    alert.setIcon(QMessageBox::Information);
    alert.setText(Lang::pick(
        QStringLiteral("Allow Vantle to scroll the page"), QStringLiteral("Cho phép Vantle tự cuộn trang")));
    alert.setInformativeText(Lang::pick(
        QStringLiteral("The system only lets Vantle scroll for you when it may send input to other windows "
                       "(accessibility in the system settings). Turn it on, then start the scrolling capture "
                       "again — no restart needed."),
        QStringLiteral(
            "Hệ thống chỉ cho Vantle cuộn trang giúp bạn khi Vantle được phép gửi thao tác tới cửa "
            "sổ khác (trợ năng trong cài đặt hệ thống). Bật xong, chụp cuộn lại là tự cuộn, không "
            "cần mở lại ứng dụng.")));
    QPushButton* open = alert.addButton(
        Lang::pick(QStringLiteral("Open Settings"), QStringLiteral("Mở Cài đặt")), QMessageBox::AcceptRole);
    QPushButton* byHand = alert.addButton(
        Lang::pick(QStringLiteral("Scroll by hand"), QStringLiteral("Tự cuộn tay")), QMessageBox::ActionRole);
    QPushButton* cancel = alert.addButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QMessageBox::RejectRole);
    open->setObjectName(QStringLiteral("openSettings"));
    byHand->setObjectName(QStringLiteral("scrollByHand"));
    cancel->setObjectName(QStringLiteral("cancel"));
    PromptKeys::assign(alert, open, cancel);
    alert.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Blocks until the alert ends. The alert owns the three buttons, so the pointers compared
    // below are valid only while it is in scope.
    QAbstractButton* answer = PromptKeys::exec(alert);

    if (answer == open)
        return Answer::openSettings;
    if (answer == byHand)
        return Answer::scrollByHand;
    // Reached for the cancel button and for whatever else exec hands back, null included, so
    // closing the alert never counts as consent.
    return Answer::cancel;
}

} // namespace AutoScrollPrompt
