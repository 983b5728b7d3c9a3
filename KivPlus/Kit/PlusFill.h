#pragma once

#include "KivKit/UI/EditorTokens.h"

#include <QWidget>

// A plain area of one editor colour (a panel's ground, a rule), painted in the scheme it draws in,
// so it follows a switch between light and dark.
class PlusFill : public QWidget {
    Q_OBJECT
public:
    PlusFill(const Ed::DynamicColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Ed::DynamicColor* color;
};
