#include "KivPlus/Kit/PlusSplit.h"

#include "KivKit/UI/EditorTokens.h"
#include "KivPlus/Kit/PlusFill.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace PlusSplit {

QScrollArea* addBody(QVBoxLayout& column, QWidget& owner, QWidget* main, int sideWidth)
{
    auto* rule = new PlusFill(Ed::line(), &owner);
    rule->setFixedWidth(1);
    auto* scroller = new QScrollArea(&owner);
    scroller->setFixedWidth(sideWidth);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(main, 1);
    row->addWidget(rule);
    row->addWidget(scroller);
    column.addLayout(row, 1);
    return scroller;
}

} // namespace PlusSplit
