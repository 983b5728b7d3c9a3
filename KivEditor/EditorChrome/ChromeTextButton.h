#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

// A borderless button of one line of text, clickable over its whole rectangle: the HUD's zoom
// buttons and menu. Colours are asked of the widget at paint time, so they follow its appearance.
class ChromeTextButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        std::function<QColor(const QWidget*)> textColor;
        std::function<QColor(const QWidget*)> fill; // none: no background
        double radius = 0;
        int sidePadding = 9;
        int height = 26;
    };

    ChromeTextButton(const QString& text, Look look, QWidget* parent = nullptr);

    // Repaints (and resizes) only when the text changes.
    void setLabel(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look;
};
