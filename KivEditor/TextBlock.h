#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

// Text laid out once, for measuring and for drawing: lines wrap at word boundaries (anywhere inside
// a word longer than the width) and every line break starts a new line, an empty last one
// included. Lines are as tall as the font's ascent, descent and leading. Since the same layout
// is measured and drawn, a box sized from `size()` always fits what `draw` paints.
class TextBlock {
public:
    TextBlock(const QString& text, const QFont& font, double maxWidth);
    ~TextBlock();
    TextBlock(TextBlock&&) noexcept;
    TextBlock& operator=(TextBlock&&) noexcept;

    // The widest line's width and the sum of the line heights.
    QSizeF size() const { return m_size; }
    int lineCount() const;
    // Draws the lines from `topLeft` down, in `color`.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_paragraphs;
    QSizeF m_size;
};
