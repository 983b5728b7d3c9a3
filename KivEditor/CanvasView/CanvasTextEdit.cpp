#include "KivEditor/CanvasView/CanvasTextEdit.h"

#include "KivEditor/TextBlock.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

CanvasTextEdit::CanvasTextEdit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setUndoRedoEnabled(true);
    setTabChangesFocus(false);
    setBackgroundVisible(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    document()->setDocumentMargin(0);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    setPalette(p);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void CanvasTextEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (onFinish)
            onFinish();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
            insertPlainText(QStringLiteral("\n"));
        } else if (onFinish) {
            onFinish();
        }
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void CanvasTextEdit::wrapFor(const QString& text)
{
    const QTextOption::WrapMode mode = TextBlock::wrapModeFor(text);
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void CanvasTextEdit::insertFromMimeData(const QMimeData* source)
{
    // A long word pasted would be laid out the slow way before any change signal is sent.
    if (source && source->hasText()) {
        const QTextCursor cursor = textCursor();
        QString after = toPlainText();
        after.replace(
            cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), source->text());
        wrapFor(after);
    }
    QPlainTextEdit::insertFromMimeData(source);
}

bool CanvasTextEdit::focusNextPrevChild(bool)
{
    // Tab types a tab into the text; it never leaves the editor.
    return false;
}
