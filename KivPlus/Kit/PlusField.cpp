/*
 * Wraps a frameless QLineEdit in a widget that paints the frame around it, passing focus and typed
 * text through.
 */
#include "KivPlus/Kit/PlusField.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusFieldFrame.h"

#include <QHBoxLayout>
#include <QLineEdit>

PlusField::PlusField(const QString& placeholder, const QString& text, QWidget* parent)
    : QWidget(parent)
    , edit(new QLineEdit(text, this))
{
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setFont(Theme::ui(13, Theme::Weight::regular));
    edit->setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(edit);
    setFocusProxy(edit);
    // QLineEdit emits textEdited for the user's edits but not for setText, which keeps
    // programmatic changes silent.
    connect(edit, &QLineEdit::textEdited, this, &PlusField::textEdited);
}

QString PlusField::text() const
{
    return edit->text();
}

void PlusField::setText(const QString& text)
{
    // Setting even an equal text would move the cursor to the end and clear the selection and undo
    // history.
    if (edit->text() != text)
        edit->setText(text);
}

void PlusField::setPlaceholder(const QString& placeholder)
{
    edit->setPlaceholderText(placeholder);
}

void PlusField::paintEvent(QPaintEvent*)
{
    PlusFieldFrame::paint(*this, *edit);
}
