#pragma once

#include "KivKit/Shot/RecentTextItem.h"
#include "KivShell/History/HistoryEntry.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

// The small painted pieces of the Home window.

// A status or heading symbol drawn in a fixed box.
class HomeGlyph : public QWidget {
    Q_OBJECT
public:
    enum class Kind { checkFill, warningFill, info, sparkles, lightbulb, pencil, magnifier };
    HomeGlyph(Kind kind, double size, std::function<QColor()> color, QWidget* parent = nullptr);
    void setKind(Kind kind);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind glyph;
    double side;
    std::function<QColor()> color;
};

// Home's text link: 12 semibold in the accent colour, deeper while hovered, faded while pressed.
class HomeLinkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeLinkButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool isHovered() const { return hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover = false;
};

// One recent shot: the thumbnail filling the tile, its age in the corner; a click opens it.
class HomeShotTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit HomeShotTile(const HistoryEntry& entry, QWidget* parent = nullptr);
    const HistoryEntry& entry() const { return shot; }
    bool isHovered() const { return hover; }
    QSize sizeHint() const override { return { 115, 80 }; }
    // The tooltip: application and window title, those present, joined by " · ".
    static QString tooltipText(const HistoryEntry& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HistoryEntry shot;
    bool hover = false;
};

// One recent text grab: kind chip, first line, and "Copied" or its app and age.
class HomeTextRow : public QAbstractButton {
    Q_OBJECT
public:
    HomeTextRow(const RecentTextItem& item, bool copied, QWidget* parent = nullptr);
    const RecentTextItem& item() const { return text; }
    bool isCopied() const { return copied; }
    QSize sizeHint() const override { return { 400, 28 }; }
    static QString kindLabel(const QString& kind);
    static QString trailingText(const RecentTextItem& item, bool copied);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    RecentTextItem text;
    bool copied;
    bool hover = false;
};
