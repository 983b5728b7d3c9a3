#include "KivPlus/Kit/PlusField.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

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
    connect(edit, &QLineEdit::textEdited, this, &PlusField::textEdited);
}

QString PlusField::text() const
{
    return edit->text();
}

void PlusField::setText(const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void PlusField::setPlaceholder(const QString& placeholder)
{
    edit->setPlaceholderText(placeholder);
}

void PlusField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, Ed::background().resolve(this));
    painter.setPen(QPen(Ed::line().resolve(this), 1));
    painter.drawPath(shape);
    // The field's own colours follow the look too.
    QPalette palette = edit->palette();
    const QColor text = Ed::text().resolve(this);
    if (palette.color(QPalette::Text) != text) {
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Base, Qt::transparent);
        QColor placeholder = Ed::textMuted().resolve(this);
        palette.setColor(QPalette::PlaceholderText, placeholder);
        edit->setPalette(palette);
    }
}
