#pragma once

#include "KivPlus/Kit/PlusChipStyle.h"
#include "KivPlus/Kit/PlusHeaderButtonStyle.h"

#include <QAbstractButton>

#include <variant>

// A flat button of the extra tools, drawn in one of the kit's two button styles: a chip of a panel
// or list, or a button of a tool window's header. Its whole rectangle takes clicks; the pointer over
// it shows the hover fill.
class PlusButton : public QAbstractButton {
    Q_OBJECT
public:
    using Style = std::variant<PlusChipStyle, PlusHeaderButtonStyle>;

    PlusButton(const QString& title, Style style, QWidget* parent = nullptr);

    const Style& style() const { return buttonStyle; }
    bool isHovered() const { return hover; }
    // The opacity it draws at now.
    double drawnOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Style buttonStyle;
    bool hover = false;
};
