#pragma once

#include "KivPlus/Kit/PlusChoice.h"

// Equal-width tabs on a sunken track: 28-high cells 2 apart inside a 3-pt inset, the selected one
// on a line-coloured fill.
class PlusTabs : public PlusChoice {
    Q_OBJECT
public:
    PlusTabs(QList<Option> options, const QVariant& selection, QWidget* parent = nullptr);

    QRectF cellRect(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
