#pragma once

#include <QWidget>

#include <optional>

// The content of a hover tip: one line of text and, for a shortcut, a key chip beside it, on a
// dark rounded ground.
class KivTipLabel : public QWidget {
    Q_OBJECT
public:
    KivTipLabel(const QString& text, const std::optional<QString>& key, QWidget* parent = nullptr);

    QString text() const { return labelText; }
    std::optional<QString> key() const { return keyText; }
    bool hasChip() const { return keyText && !keyText->isEmpty(); }
    // Where the chip sits, when there is one.
    QRectF chipRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString labelText;
    std::optional<QString> keyText;
};
