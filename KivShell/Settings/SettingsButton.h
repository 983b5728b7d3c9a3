#pragma once

#include <QPushButton>

// The ordinary button of a settings page: the title in medium 12 on a rounded panel 30 high with
// a thin outline; in light mode the panel turns mist while pressed.
class SettingsButton : public QPushButton {
    Q_OBJECT
public:
    explicit SettingsButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
