#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A square icon button painted by the chrome: the tool buttons, the More button and the family
// button. Its colours are asked for the current state at paint time.
class ChromeSquareButton : public QAbstractButton {
    Q_OBJECT
public:
    struct State {
        bool selected = false;
        bool hovered = false;
    };
    struct Look {
        int side = 36;
        double radius = 9;
        std::function<QColor(const QWidget*, State)> fill;
        std::function<QColor(const QWidget*, State)> iconColor;
        std::function<QColor(const QWidget*)> stroke; // none: no outline
    };

    ChromeSquareButton(SVGIcon icon, Look look, QWidget* parent = nullptr);

    bool isSelected() const { return state.selected; }
    void setSelected(bool selected);
    bool isHovered() const { return state.hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SVGIcon icon;
    Look look;
    State state;
};
