#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/RenderOptions.h"

#include <QList>

// Small scenes of every annotation kind (several of each, with outlines, fills, shadows, text and
// effects) for a 240 × 140 screen, each with the options it is rendered with.
namespace RenderScenes {

struct Scene {
    const char* name;
    QList<Annotation> annotations;
    RenderOptions options;
};

QList<Scene> all();

} // namespace RenderScenes
