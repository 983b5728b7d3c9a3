#pragma once

#include "KivKit/Shot/Shot.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// A step as it stood when taken, for the draft writer and the exporters on any thread. The shot is
// shared and never changed after capture.
struct StepSnapshot {
    ShotPtr shot;
    std::optional<QPointF> click;
    QString text;
};

using StepSnapshots = QList<StepSnapshot>;
