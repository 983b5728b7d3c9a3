#pragma once

#include "KivCapture/ChromeModel.h"

#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class ChromeFade;

// The row of mode pills at the top of every screen: area, window, full screen, scrolling and timer
// for image captures; image instead, text, window text, scrolling text and QR for text grabs. A
// click sends its pill to the model's pill action.
class ModePillsView : public QWidget {
    Q_OBJECT
public:
    explicit ModePillsView(ChromeModel& model, QWidget* parent = nullptr);

    struct Pill {
        ChromeModel::Pill sends;
        QString iconPath; // SVG path data on the 24-unit grid; empty: no icon
        QString title;
        bool selected = false;
        QString key; // a key chip after the title; empty: none
        QString tooltip;
    };
    // The pills the model's state asks for, texts in the current language.
    static QList<Pill> pills(const ChromeModel& model);
    // Where each pill lies in the view.
    QList<QRectF> pillRects() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> pillAt(const QPointF& point) const;
    double pillWidth(const Pill& pill) const;

    ChromeModel& model;
    ChromeFade* fade = nullptr;
};
