#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

// The dark backdrop of HUDs around one content widget: a rounded fill of night at 92 % behind the
// content and a steel outline over it. It adds no padding.
class HUDBackground : public QWidget {
    Q_OBJECT
public:
    explicit HUDBackground(double radius, QWidget* content = nullptr, QWidget* parent = nullptr);

    void setContent(QWidget* content);
    QWidget* content() const { return contentWidget; }
    double radius() const { return cornerRadius; }

    // For views that paint their own backdrop.
    static void paintFill(QPainter& painter, const QRectF& rect, double radius, const QColor& fill);
    static void paintOutline(QPainter& painter, const QRectF& rect, double radius, const QColor& outline);
    static QColor fillColor();

protected:
    using Resolver = std::function<QColor(const QWidget*)>;
    // For backdrops in other colours: fill and outline resolved at paint time.
    HUDBackground(double radius, Resolver fill, Resolver outline, QWidget* content, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Outline;

    double cornerRadius;
    Resolver fill;
    Resolver outline;
    QWidget* contentWidget = nullptr;
    Outline* outlineLayer = nullptr;
};
