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
    // Data that came with no format at all (the owner gave none in time) holds nothing to insert,
    // and Qt's own insertion takes its first format unchecked.
    if (!source || source->formats().isEmpty())
        return;
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Read once: another program's clipboard is fetched again at every ask, with events handled
    // meanwhile, and the data may be gone after. A long word pasted would be laid out the slow
    // way before any change signal is sent: the wrapping is set before the text comes in.
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    QString after = toPlainText();
    after.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), text);
    wrapFor(after);
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CanvasTextEdit::focusNextPrevChild(bool)
{
    // Tab types a tab into the text; it never leaves the editor.
    return false;
}
