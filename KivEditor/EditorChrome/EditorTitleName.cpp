/*
 * Swaps a label and a text field in the same place, with the model's renaming flag deciding which
 * one shows. A press sets the flag; Return, Esc or loss of focus clears it through finishRename(),
 * which then hands the text to the controller or drops it. The flag is cleared before the field is
 * hidden, so the focus loss that hiding causes finds renaming already over and cannot commit a
 * second time.
 */
#include "KivEditor/EditorChrome/EditorTitleName.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/TitleNameLabel.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>

EditorTitleName::EditorTitleName(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
    , nameLabel(new TitleNameLabel(*this, this))
    , editField(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(nameLabel);
    layout->addWidget(editField);
    nameLabel->setToolTip(
        Lang::pick(QStringLiteral("Double-click to rename"), QStringLiteral("Bấm đúp để đổi tên")));

    editField->setFixedSize(300, 28);
    editField->setFrame(false);
    editField->setFont(Theme::ui(14, Theme::Weight::semibold));
    editField->setTextMargins(7, 0, 7, 0);
    editField->installEventFilter(this);
    connect(editField, &QLineEdit::returnPressed, this, [this] { finishRename(true); });
    refresh();
}

QWidget* EditorTitleName::label() const
{
    return nameLabel;
}

void EditorTitleName::refresh()
{
    const bool renaming = model.renaming();
    if (!renaming)
        nameLabel->setName(model.suggestedName());
    // Stops when the right widget already shows, so a model change during renaming does not
    // overwrite the typed text. isVisibleTo() also answers before the window is shown. On the
    // first call both children count as visible, the test fails and the field gets hidden.
    if (renaming == editField->isVisibleTo(this) && renaming != nameLabel->isVisibleTo(this))
        return;
    nameLabel->setVisible(!renaming);
    editField->setVisible(renaming);
    if (!renaming)
        return;
    // Colours of the window's appearance at this moment.
    const auto color
        = [this](const Ed::DynamicColor& token) { return token.resolve(this).name(QColor::HexArgb); };
    editField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1.5px solid %3; "
                                            "border-radius: 6px; padding: 0; }")
                                 .arg(color(Ed::surface()), color(Ed::text()), Theme::accent().name()));
    editField->setText(model.suggestedName());
    editField->selectAll();
    // The field takes the keyboard on the next turn, once it is laid out and shown.
    QPointer<QLineEdit> field(editField);
    QTimer::singleShot(0, editField, [field] {
        if (field && field->isVisible())
            field->setFocus(Qt::MouseFocusReason);
    });
}

// With a label 200 wide, a single click at x = 175 is ignored and one at 176 starts renaming; a
// double click passes at any x.
void EditorTitleName::handlePress(const QPoint& position, int clickCount)
{
    if (clickCount <= 1 && position.x() < nameLabel->width() - 24)
        return;
    model.setRenaming(true);
    refresh();
}

void EditorTitleName::finishRename(bool commit)
{
    if (!model.renaming())
        return;
    model.setRenaming(false);
    refresh();
    EditorWindowController* controller = ChromeAccess::controller(model);
    if (!controller)
        return;
    // The field still holds the typed text here, because refresh() leaves it alone once renaming
    // is off.
    if (commit)
        controller->rename(editField->text());
    if (controller->window())
        controller->canvas().widget()->setFocus(Qt::OtherFocusReason);
}

bool EditorTitleName::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editField) {
        // Esc is consumed, so it goes no further than the field. A focus loss is only observed and
        // still reaches the field; one caused by a popup, such as the field's context menu, keeps
        // the renaming open.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finishRename(false);
            return true;
        }
        // Focus that leaves while still renaming is a click elsewhere: the typed name stands.
        if (event->type() == QEvent::FocusOut && model.renaming()
            && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            finishRename(true);
    }
    return QWidget::eventFilter(watched, event);
}
