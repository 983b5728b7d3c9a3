/*
 * Splits a text into paragraphs, lays each out in its own QTextLayout and stacks their lines in
 * one coordinate system, so measuring and drawing use the same positions. The constructor does the
 * layout and fixes the size; drawing and line counting walk the finished layouts. A short
 * per-thread list of recent blocks sits in front of the constructor and hands out shared pointers,
 * so a block dropped from the list lives on for whoever still holds it.
 */
#include "TextBlock.h"

#include <QTextLine>
#include <QTextOption>

#include <algorithm>

TextBlock::TextBlock(const QString& text, const QFont& font, double maxWidth)
{
    QTextOption option;
    option.setWrapMode(wrapModeFor(text));
    option.setUseDesignMetrics(true);
    // A zero or negative width still leaves the lines something positive to wrap in.
    const double width = std::max(1.0, maxWidth);
    double y = 0;
    double widest = 0;
    QString normalised = text;
    // Replaced as a pair, so that CRLF becomes one break and leaves no carriage return at the
    // paragraph's end.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    normalised.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // split keeps empty parts: "a\n" gives "a" and "", and the empty paragraph still gets a line
    // and its height.
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            // y runs on across paragraphs, so positions count from the top of the block and draw
            // can pass the same topLeft to each layout.
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
    m_size = QSizeF(widest, y);
}

QTextOption::WrapMode TextBlock::wrapModeFor(const QString& text)
{
    // Counts UTF-16 units since the last space: a run of 200 still wraps at words, the 201st unit
    // switches the whole text to wrapping anywhere.
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > longestWord) {
            return QTextOption::WrapAnywhere;
        }
    }
    return QTextOption::WrapAtWordBoundaryOrAnywhere;
}

std::shared_ptr<const TextBlock> TextBlock::shared(const QString& text, const QFont& font, double maxWidth)
{
    struct Entry {
        QString text;
        QFont font;
        double width;
        std::shared_ptr<const TextBlock> block;
    };
    // Per thread: a layout draws through caches of its own and is not shared between threads.
    // A few entries, most recent first, and only so much text that huge ones do not pile up.
    constexpr size_t maxEntries = 12;
    constexpr qsizetype maxCharacters = 300000;
    thread_local std::vector<Entry> recent;
    for (auto it = recent.begin(); it != recent.end(); ++it) {
        if (it->width == maxWidth && it->text == text && it->font == font) {
            // Moves the hit to the front and shifts the newer ones back by one: A B C with a hit
            // on C becomes C A B.
            std::rotate(recent.begin(), it, it + 1);
            return recent.front().block;
        }
    }
    auto block = std::make_shared<const TextBlock>(text, font, maxWidth);
    recent.insert(recent.begin(), Entry { text, font, maxWidth, block });
    qsizetype characters = 0;
    for (size_t i = 0; i < recent.size(); ++i) {
        characters += recent[i].text.size();
        // Entry 0, the block just made, stays however long its text is. With texts of 200,000 and
        // 150,000 characters the sum passes the limit at index 1, so that entry and all older ones
        // go.
        if (i > 0 && (i >= maxEntries || characters > maxCharacters)) {
            recent.resize(i);
            break;
        }
    }
    return block;
}

TextBlock::~TextBlock() = default;
TextBlock::TextBlock(TextBlock&&) noexcept = default;
TextBlock& TextBlock::operator=(TextBlock&&) noexcept = default;

int TextBlock::lineCount() const
{
    int count = 0;
    for (const auto& layout : m_paragraphs)
        count += layout->lineCount();
    return count;
}

void TextBlock::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    painter.save();
    painter.setPen(color);
    painter.setBrush(Qt::NoBrush);
    for (const auto& layout : m_paragraphs)
        layout->draw(&painter, topLeft);
    painter.restore();
}
