#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// The frozen image of one screen, filling the view with hard-edged pixels at any magnification.
// Without an image it is see-through on a see-through window and dark otherwise.
class FrozenImageView : public QWidget {
    Q_OBJECT
public:
    explicit FrozenImageView(QWidget* parent = nullptr);

    const std::optional<QImage>& image() const { return frozen; }
    // Stores the image (none clears it at once) and marks the view for display.
    void setImage(const std::optional<QImage>& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QImage> frozen;
};
