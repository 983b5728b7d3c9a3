#include "KivEditor/EditorWindow/LastRender.h"

LastRender::Inputs LastRender::inputsOf(const RenderSnapshot& snapshot)
{
    Inputs inputs { snapshot.base.cacheKey(), snapshot.annotations, {}, snapshot.scale, snapshot.unitPx };
    for (auto it = snapshot.images.cbegin(); it != snapshot.images.cend(); ++it)
        inputs.images.insert(it.key(), it->cacheKey());
    return inputs;
}

QImage LastRender::fullRender(const RenderSnapshot& snapshot)
{
    Inputs inputs = inputsOf(snapshot);
    if (source && !image.isNull() && *source == inputs)
        return image;
    image = snapshot.renderFull();
    if (image.isNull())
        source.reset();
    else
        source = std::move(inputs);
    return image;
}
