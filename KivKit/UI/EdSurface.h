#pragma once

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/HUDBackground.h"

// The editor's panel and card backdrop: the editor surface behind the content and the editor line
// over it, by the window's appearance. It adds no padding.
class EdSurface : public HUDBackground {
    Q_OBJECT
public:
    explicit EdSurface(double radius, QWidget* content = nullptr, QWidget* parent = nullptr)
        : HUDBackground(
            radius, [](const QWidget* w) { return Ed::surface().resolve(w); },
            [](const QWidget* w) { return Ed::line().resolve(w); }, content, parent)
    { }
};
