/*
 * Only the caption can change after construction; setting an equal text emits nothing, so
 * listeners hear real changes only.
 */
#include "KivPlus/Steps/Step.h"

Step::Step(ShotPtr shot, std::optional<QPointF> click, QString text, QObject* parent)
    : QObject(parent)
    , id(QUuid::createUuid())
    , shot(std::move(shot))
    , click(click)
    , caption(std::move(text))
{ }

void Step::setText(const QString& text)
{
    if (caption == text)
        return;
    caption = text;
    emit textChanged();
}
