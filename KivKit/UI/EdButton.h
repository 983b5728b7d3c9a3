#pragma once

#include "KivKit/UI/KivButton.h"

// The editor's text button: the kit's button on the palette of the window's appearance.
class EdButton : public KivButton {
    Q_OBJECT
public:
    EdButton(const QString& text, KivButtonKind kind, double height, QWidget* parent = nullptr)
        : KivButton(text, kind, std::nullopt, height, parent)
    { }
};
