#pragma once

#include <QAbstractButton>

// A row of the device-frames panel: a device (with the "detected" badge on the guessed kind) or an
// export size, highlighted while it is the chosen one.
class FramesRow : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { device, size };

    FramesRow(Kind kind, const QString& title, QWidget* parent = nullptr);

    void setChosen(bool chosen);
    void setDetected(bool detected);
    bool isChosen() const { return chosen; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind;
    bool chosen = false;
    bool detected = false;
};
