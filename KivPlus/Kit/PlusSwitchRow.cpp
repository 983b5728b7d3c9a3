#include "KivPlus/Kit/PlusSwitchRow.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusSwitch.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

PlusSwitchRow::PlusSwitchRow(const QString& title, bool isOn, bool bold, QWidget* parent)
    : QWidget(parent)
    , label(new PlusLabel(title,
          bold ? Theme::ui(14, Theme::Weight::bold) : Theme::ui(13, Theme::Weight::regular), Ed::text(),
          this))
    , button(new PlusSwitch(title, this))
{
    label->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label, 1);
    row->addWidget(button, 0, Qt::AlignVCenter);
    setOn(isOn);
    connect(button, &QAbstractButton::clicked, this, [this](bool checked) { emit toggled(checked); });
}

bool PlusSwitchRow::isOn() const
{
    return button->isChecked();
}

void PlusSwitchRow::setOn(bool on)
{
    const QSignalBlocker quiet(button);
    button->setChecked(on);
}

void PlusSwitchRow::setTitle(const QString& title)
{
    label->setText(title);
    button->setAccessibleName(title);
}

QString PlusSwitchRow::title() const
{
    return label->text();
}
