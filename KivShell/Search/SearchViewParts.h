#pragma once

#include "KivKit/UI/SVGPiece.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

// Small painted pieces of the search window.

// A line icon in a fixed square, in a colour asked for at paint time.
class SearchIconView : public QWidget {
    Q_OBJECT
public:
    SearchIconView(
        QList<SVGPiece> pieces, double size, std::function<QColor()> color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<SVGPiece> pieces;
    double side;
    std::function<QColor()> color;
};

// The clear button of the search field: an x icon without chrome.
class SearchClearButton : public QAbstractButton {
    Q_OBJECT
public:
    SearchClearButton(std::function<QColor()> color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<QColor()> color;
};

// A rounded backdrop: fill and an outline whose colour and width are asked for at paint time.
class SearchBackdrop : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor border; // transparent: none
        double borderWidth = 1;
    };
    SearchBackdrop(double radius, std::function<Look()> look, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius;
    std::function<Look()> look;
};
