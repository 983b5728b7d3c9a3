/*
 * A clickable row that keeps its icon, texts and hover flag, and tells layouts that its height
 * depends on its width, so they ask heightForWidth for the real height.
 */
#pragma once

#include "KivKit/UI/SVGIcon.h"

#include <QAbstractButton>

#include <optional>

// One row of a popover menu: icon, title, an optional subtitle and an optional shortcut text.
class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    MenuRow(SVGIcon icon, const QString& title, std::optional<QString> subtitle,
        std::optional<QString> shortcut, QWidget* parent = nullptr);

    QString title() const { return titleText; }
    std::optional<QString> subtitle() const { return subtitleText; }
    std::optional<QString> shortcut() const { return shortcutText; }
    bool isHovered() const { return hovered; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // A subtitle raises the padding from 6 to 7. The test is whether the optional holds a value,
    // so a subtitle that is present but empty still gets 7.
    int verticalPadding() const { return subtitleText ? 7 : 6; }
    double textWidth(int width) const;

    SVGIcon icon;
    QString titleText;
    std::optional<QString> subtitleText;
    std::optional<QString> shortcutText;
    bool hovered = false;
};
