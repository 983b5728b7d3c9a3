#pragma once

#include <QWidget>

// A yellow warning strip: a warning sign and a text that wraps onto as many lines as it needs.
class WarningBanner : public QWidget {
    Q_OBJECT
public:
    explicit WarningBanner(const QString& text, QWidget* parent = nullptr);

    QString text() const { return bannerText; }
    void setText(const QString& text);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString bannerText;
};
