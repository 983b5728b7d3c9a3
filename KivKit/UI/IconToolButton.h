#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

// A square icon button with a hover tip: accent-filled when selected, a soft fill under the pointer.
class IconToolButton : public QAbstractButton {
    Q_OBJECT
public:
    // `dark` none follows the appearance of the window the button is in.
    IconToolButton(bool selected, const QString& help, double size, std::optional<bool> dark,
        std::function<void()> action, SVGIcon icon, QWidget* parent = nullptr);

    bool isSelected() const { return selected; }
    void setSelected(bool selected);
    QString help() const { return helpText; }
    bool isHovered() const { return hovered; }
    bool usesDarkPalette() const;

    // Icon colour and square fill for a state.
    static std::pair<QColor, QColor> colors(bool selected, bool dark, bool hovered);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool selected;
    QString helpText;
    double side;
    std::optional<bool> dark;
    SVGIcon svgIcon;
    bool hovered = false;
};
