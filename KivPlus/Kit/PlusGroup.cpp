/*
 * Stacks content under a caption in one vertical layout; the constructor adds the caption first,
 * so later additions land below it in call order.
 */
#include "KivPlus/Kit/PlusGroup.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusLabel.h"

#include <QVBoxLayout>

PlusGroup::PlusGroup(const QString& title, double spacing, QWidget* parent)
    : QWidget(parent)
    , caption(new PlusLabel(title, Theme::ui(13, Theme::Weight::regular), Ed::textMuted(), this))
    , stack(new QVBoxLayout(this))
{
    stack->setContentsMargins(0, 0, 0, 0);
    // The cast drops any fraction: 7.5 becomes 7.
    stack->setSpacing(static_cast<int>(spacing));
    stack->addWidget(caption);
}

void PlusGroup::addWidget(QWidget* widget, Qt::Alignment alignment)
{
    // The layout makes the widget a child of the group.
    stack->addWidget(widget, 0, alignment);
}

void PlusGroup::addLayout(QLayout* layout)
{
    stack->addLayout(layout);
}

void PlusGroup::setTitle(const QString& title)
{
    caption->setText(title);
}

QString PlusGroup::title() const
{
    return caption->text();
}
