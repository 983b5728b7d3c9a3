#pragma once

#include <QAbstractButton>

// The onboarding window's quiet Skip button: muted text that darkens under the pointer on a faint
// rounded ground; 30 high.
class WelcomeSkipButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit WelcomeSkipButton(const QString& text, QWidget* parent = nullptr);

    bool isHovered() const { return hover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover = false;
};
