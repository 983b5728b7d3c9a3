#pragma once

#include "KivKit/UI/KivSegmented.h"

// The editor's segmented picker: no accent, on the palette of the window's appearance.
class EdSegmented : public KivSegmented {
    Q_OBJECT
public:
    EdSegmented(QList<Option> options, const QVariant& selection, QWidget* parent = nullptr)
        : KivSegmented(std::move(options), selection, std::nullopt, std::nullopt, parent)
    { }
};
