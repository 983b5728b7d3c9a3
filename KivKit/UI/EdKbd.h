#pragma once

#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KbdChip.h"

// The editor's key chip: editor text on the editor's line colour, by the window's appearance.
class EdKbd : public KbdChip {
    Q_OBJECT
public:
    explicit EdKbd(const QString& text, QWidget* parent = nullptr)
        : KbdChip(text, false, parent)
    { }

    std::pair<QColor, QColor> colors() const override
    {
        return { Ed::text().resolve(this), Ed::line().resolve(this) };
    }
};
