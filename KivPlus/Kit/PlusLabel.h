#pragma once

#include "KivKit/UI/EditorTokens.h"

#include <QLabel>

// A text of the extra tools in one of the editor's appearance-dependent colours, resolved each time
// it paints, so it follows its window's light or dark look.
class PlusLabel : public QLabel {
    Q_OBJECT
public:
    PlusLabel(
        const QString& text, const QFont& font, const Ed::DynamicColor& color, QWidget* parent = nullptr);

    void setColor(const Ed::DynamicColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Ed::DynamicColor* color;
};
