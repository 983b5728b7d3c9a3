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
    // The block of a text laid out lately on this thread with that font and width, or a new one
    // kept for the next asks: a text is drawn again at every repaint and measured at every key.
    static std::shared_ptr<const TextBlock> shared(const QString& text, const QFont& font, double maxWidth);

    // How lines of `text` wrap. A run this long without a place to break is not prose (a link, a
    // key, a pasted blob): Qt measures such a word from each line's start to its end, which takes
    // seconds for 100,000 characters, so text that holds one wraps anywhere, in linear time.
    static constexpr qsizetype longestWord = 200;
    static QTextOption::WrapMode wrapModeFor(const QString& text);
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
