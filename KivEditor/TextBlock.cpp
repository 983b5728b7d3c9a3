#include "TextBlock.h"

#include <QTextLine>
#include <QTextOption>

#include <algorithm>

TextBlock::TextBlock(const QString& text, const QFont& font, double maxWidth)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    const double width = std::max(1.0, maxWidth);
    double y = 0;
    double widest = 0;
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    normalised.replace(QChar::LineSeparator, QLatin1Char('\n'));
    for (const QString& paragraph : normalised.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        m_paragraphs.push_back(std::move(layout));
    }
    m_size = QSizeF(widest, y);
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
