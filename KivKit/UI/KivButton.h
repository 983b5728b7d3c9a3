#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

enum class KivButtonKind { primary, secondary, danger, lime };

// A text button in the kit's style: a label on a rounded fill whose colours follow the kind, the
// palette and the pointer; drawn at 45 % opacity when disabled and 85 % while pressed.
class KivButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Colors {
        QColor foreground;
        QColor fill;
        QColor border; // transparent: no border
    };

    // `dark` chooses the palette; none follows the appearance of the window the button is in.
    KivButton(const QString& text, KivButtonKind kind, std::optional<bool> dark, double height,
        QWidget* parent = nullptr);

    KivButtonKind kind() const { return buttonKind; }
    bool isHovered() const { return hovered; }
    bool usesDarkPalette() const;
    // The opacity the button is drawn at now.
    double drawOpacity() const;

    static Colors colors(KivButtonKind kind, bool dark, bool hovered);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    KivButtonKind buttonKind;
    std::optional<bool> dark;
    double buttonHeight;
    bool hovered = false;
};
