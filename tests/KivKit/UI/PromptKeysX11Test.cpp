// Which button Return, Escape and the window's close press in our prompts, with real keys on a
// real X server and window manager. A default button set in code once lost Return to another
// button that took the focus while the prompt came up, and drafts were flattened.
#include "KivKit/UI/PromptKeys.h"
#include "TestDesktop.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace PromptKeysX11TestLocal {

// Once `window` is up: brings it forward, puts the focus on `focus` (when given) and presses the
// keys as a hand does, held for 150 ms.
void pressWhenShown(QWidget* window, const QString& keys, QWidget* focus = nullptr)
{
    QTimer::singleShot(50, window, [window, keys, focus] {
        if (!window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) {
            pressWhenShown(window, keys, focus);
            return;
        }
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
        const QString id = QString::number(window->winId());
        TestDesktop::xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), id });
        TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(200));
        TestDesktop::xdotool({ QStringLiteral("keydown"), keys, QStringLiteral("sleep"),
            QStringLiteral("0.15"), QStringLiteral("keyup"), keys });
    });
}

// The shapes of our prompts: which buttons, in which roles, which answers Return and Escape.
struct Shape {
    const char* name;
    QList<std::pair<const char*, QMessageBox::ButtonRole>> buttons;
    int returnIndex;
    int escapeIndex;
};

const Shape shapes[] = {
    // The crash restore: Escape restores too, nothing is flattened without a choice.
    { "restore", { { "Restore", QMessageBox::AcceptRole }, { "Keep in History", QMessageBox::RejectRole } },
        0, 0 },
    { "save before closing",
        { { "Save", QMessageBox::AcceptRole }, { "Cancel", QMessageBox::RejectRole },
            { "Don't Save", QMessageBox::DestructiveRole } },
        0, 1 },
    // A link that would send the screen away: Return cancels.
    { "capture from a link",
        { { "Capture && Upload", QMessageBox::AcceptRole }, { "Cancel", QMessageBox::RejectRole } }, 1, 1 },
    // A clear that cannot be undone: Return keeps everything.
    { "clear", { { "Clear", QMessageBox::DestructiveRole }, { "Cancel", QMessageBox::RejectRole } }, 1, 1 },
    { "three answers",
        { { "Open Settings", QMessageBox::AcceptRole }, { "Scroll by hand", QMessageBox::ActionRole },
            { "Cancel", QMessageBox::RejectRole } },
        0, 2 },
};

} // namespace PromptKeysX11TestLocal

TEST(PromptKeysX11Test, ReturnEscapeAndCloseAnswerWithTheirButtonsWhereverTheFocusWent)
{
    using namespace PromptKeysX11TestLocal;
    struct Key {
        const char* keys;
        bool returnAnswers; // else the escape button answers
    };
    const Key keys[] = { { "Return", true }, { "KP_Enter", true }, { "Escape", false }, { "alt+F4", false } };
    for (const Shape& shape : shapes) {
        for (const Key& key : keys) {
            // The focus may land on another button while the prompt comes up (the application's
            // activation once moved it along the focus chain): Return must not follow it.
            for (const bool pulled : { false, true }) {
                SCOPED_TRACE(QStringLiteral("%1, %2%3")
                                 .arg(QLatin1String(shape.name), QLatin1String(key.keys),
                                     pulled ? QStringLiteral(", focus pulled") : QString())
                                 .toStdString());
                QMessageBox box;
                box.setIcon(QMessageBox::Question);
                box.setText(QStringLiteral("Answer me"));
                box.setInformativeText(
                    QStringLiteral("Something happened; the answer decides what happens next."));
                QList<QPushButton*> buttons;
                for (const auto& [title, role] : shape.buttons)
                    buttons << box.addButton(QString::fromUtf8(title), role);
                PromptKeys::assign(box, buttons[shape.returnIndex], buttons[shape.escapeIndex]);
                QPushButton* other = buttons[shape.returnIndex == 0 ? 1 : 0];
                pressWhenShown(&box, QString::fromLatin1(key.keys), pulled ? other : nullptr);
                QAbstractButton* answer = PromptKeys::exec(box);
                EXPECT_EQ(answer, buttons[key.returnAnswers ? shape.returnIndex : shape.escapeIndex])
                    << (answer ? answer->text().toStdString() : std::string("none"));
            }
        }
    }
}

TEST(PromptKeysX11Test, ReturnInADialogOfOurOwnPressesItsDefaultWhereverTheFocusIs)
{
    using namespace PromptKeysX11TestLocal;
    struct Row {
        const char* keys;
        bool focusOnOtherButton;
        int result;
    };
    const Row rows[] = {
        { "Return", false, QDialog::Accepted },
        { "Escape", false, QDialog::Rejected },
        // The focus pulled onto the other button while the dialog came up.
        { "Return", true, QDialog::Accepted },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1%2")
                         .arg(QLatin1String(row.keys),
                             row.focusOnOtherButton ? QStringLiteral(", focus pulled") : QString())
                         .toStdString());
        QDialog dialog;
        auto* field = new QLineEdit(QStringLiteral("Shot 1"), &dialog);
        auto* keep = new QPushButton(QStringLiteral("Keep current name"), &dialog);
        auto* rename = new QPushButton(QStringLiteral("Rename"), &dialog);
        QObject::connect(rename, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(keep, &QPushButton::clicked, &dialog, &QDialog::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(keep);
        buttons->addWidget(rename);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addLayout(buttons);
        PromptKeys::assign(dialog, rename);
        pressWhenShown(&dialog, QString::fromLatin1(row.keys), row.focusOnOtherButton ? keep : nullptr);
        EXPECT_EQ(dialog.exec(), row.result);
    }
}
