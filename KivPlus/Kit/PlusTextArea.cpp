#include "KivPlus/Kit/PlusTextArea.h"

#include "KivKit/UI/Theme.h"
#include "KivPlus/Kit/PlusFieldFrame.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

PlusTextArea::PlusTextArea(
    const QString& placeholder, const QString& text, int minLines, int maxLines, QWidget* parent)
    : QWidget(parent)
    , edit(new QPlainTextEdit(this))
    , minLines(std::max(1, minLines))
    , maxLines(std::max(std::max(1, minLines), maxLines))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setPlaceholderText(placeholder);
    edit->setFont(Theme::ui(13, Theme::Weight::regular));
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->viewport()->setAutoFillBackground(false);
    edit->document()->setDocumentMargin(0);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 7, 10, 7);
    stack->addWidget(edit);
    setFocusProxy(edit);
    edit->setPlainText(text);
    connect(edit, &QPlainTextEdit::textChanged, this, [this] {
        fit();
        if (!settingText)
            emit textEdited(edit->toPlainText());
    });
    fit();
}

QString PlusTextArea::text() const
{
    return edit->toPlainText();
}

void PlusTextArea::setText(const QString& text)
{
    if (edit->toPlainText() == text)
        return;
    settingText = true;
    edit->setPlainText(text);
    settingText = false;
}

void PlusTextArea::fit()
{
    // Visual lines of the wrapped text at the current width.
    int count = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        count += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(count, minLines, maxLines);
    const double lineHeight = QFontMetricsF(edit->font()).lineSpacing();
    setFixedHeight(static_cast<int>(std::ceil(lineHeight * lines)) + 14 + 2);
}

void PlusTextArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void PlusTextArea::paintEvent(QPaintEvent*)
{
    PlusFieldFrame::paint(*this, *edit);
}
