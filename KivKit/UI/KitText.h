#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// A block of text wrapped to a width, optionally cut to a number of lines (the last one shown
// then ends in "…"). Laid out once; drawn line by line.
class KitText {
public:
    KitText() = default;
    // `maxLines` 0 means as many lines as the text needs.
    KitText(const QString& text, const QFont& font, double width, int maxLines = 0);

    const QStringList& lines() const { return shownLines; }
    bool isTruncated() const { return truncated; }
    // Width of the widest line and height of all lines.
    QSizeF size() const;
    double lineHeight() const { return lineSpacing; }

    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

    // Width of one line of `text`, unwrapped.
    static double singleLineWidth(const QString& text, const QFont& font);

private:
    QFont font;
    QStringList shownLines;
    double widest = 0;
    double lineSpacing = 0;
    double ascent = 0;
    bool truncated = false;
};
