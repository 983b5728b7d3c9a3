/*
 * Edits a text annotation in place, with a child editor widget laid over it. beginTextEditing
 * opens the session, textChanged copies each change into the document live and fits the box to it,
 * and endTextEditing closes the widget and either commits the session as one change or cancels it.
 * m_textEditor, m_editingID, m_textBefore and m_textWasDirty describe one session and belong
 * together. createTextAnnotation enters the same path with the state from before the annotation
 * existed, so creating and typing end in one commit.
 */
#include "KivEditor/CanvasView/CanvasView.h"

#include "KivEditor/AnnotationRenderer.h"
#include "KivEditor/CanvasView/CanvasTextEdit.h"
#include "KivEditor/EditorModel.h"
#include "KivKit/UI/Theme.h"

#include <QApplication>
#include <QTextCursor>

#include <algorithm>

namespace CanvasViewTextLocal {

// The fill is a number used as a switch: above 0.5 the text has a bubble.
bool isBubble(const Annotation& a)
{
    return a.fill > 0.5;
}

// Returns a copy, so the result stays valid when the document's list is replaced; changes to it
// have to be written back.
std::optional<Annotation> find(const EditorModel& model, const std::optional<QUuid>& id)
{
    if (!id)
        return std::nullopt;
    for (const Annotation& a : model.document()->annotations()) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

// Typing and pasting stop at the bounds on text: what went past is cut from just before the
// cursor, where it came in, and a toast says why. Whether anything was cut.
bool cutPastBound(CanvasTextEdit& editor, const QList<Annotation>& all, const Annotation& edited)
{
    // size() counts UTF-16 units, as QTextCursor positions do, so the excess can be used directly
    // as a cursor distance.
    qsizetype others = 0;
    for (const Annotation& b : all) {
        if (b.id != edited.id)
            others += b.text.size();
    }
    // The tighter of two limits: that of one text, and what the other texts leave of the total. It
    // is negative when the others alone exceed the total, so the next step raises it to zero.
    const qsizetype room = std::min(DocumentBounds::maxTextLength, DocumentBounds::maxText - others);
    const qsizetype excess = edited.text.size() - std::max<qsizetype>(room, 0);
    if (excess <= 0)
        return false;
    QTextCursor cursor = editor.textCursor();
    qsizetype end = cursor.position();
    // Too little text stands before the cursor to cut there, so the end of the text is cut
    // instead. With an excess of 5, a cursor at 50 cuts 45 to 50, while a cursor at 3 cuts the
    // last 5.
    if (end < excess)
        end = edited.text.size();
    qsizetype start = end - excess;
    // Never half a character: a pair of surrogates goes whole.
    if (start > 0 && edited.text[start].isLowSurrogate())
        --start;
    cursor.setPosition(int(start));
    cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    // This sends textChanged again before it returns. That inner call sees the shortened text and
    // stores it.
    cursor.removeSelectedText();
    // Room below the limit of a single text means that the total was the tighter bound.
    EditorDocument::reportBound(room < DocumentBounds::maxTextLength ? DocumentBounds::Limit::text
                                                                     : DocumentBounds::Limit::textLength);
    return true;
}

} // namespace CanvasViewTextLocal

QWidget* CanvasView::textEditor() const
{
    return m_textEditor.data();
}

// `before` is the state the session is compared with when it ends. A caller that passes it must
// also set m_textWasDirty, which is recorded here only when the state is taken here.
void CanvasView::beginTextEditing(const QUuid& id, std::optional<EditorDocument::State> before)
{
    // Ending an open session can remove its annotation, so this comes before the lookup.
    endTextEditing();
    const auto a = CanvasViewTextLocal::find(m_model, id);
    if (!a || a->kind != AnnotationKind::text)
        return;
    m_editingID = id;
    if (!before)
        m_textWasDirty = m_model.document()->isDirty();
    m_textBefore = before ? std::move(before) : std::optional(m_model.document()->currentState());
    m_model.setSelection({ id });

    auto* editor = new CanvasTextEdit(this);
    editor->wrapFor(a->text);
    editor->setPlainText(a->text);
    // Undo inside the editor must not go back past the text it opened with.
    editor->document()->clearUndoRedoStacks();
    editor->onFinish = [this] { endTextEditing(); };
    // Connected after setPlainText, so filling the editor does not count as typing.
    connect(editor, &QPlainTextEdit::textChanged, this, &CanvasView::textChanged);
    m_textEditor = editor;
    // The layout reads m_textEditor and m_editingID, so both have to be set by now.
    layoutTextEditor();
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    update();
}

void CanvasView::layoutTextEditor()
{
    if (!m_textEditor)
        return;
    const auto a = CanvasViewTextLocal::find(m_model, m_editingID);
    if (!a)
        return;
    const double s = a->fontSize;
    const bool bubble = CanvasViewTextLocal::isBubble(*a);
    // The insets are in image pixels and follow the font in a bubble: a size of 20 gives 11 at the
    // sides and 7.2 above and below. Plain text has fixed ones.
    const double dx = bubble ? 0.55 * s : 2;
    const double dy = bubble ? 0.36 * s : 1;
    // The renderer draws the text one pixel left of the inset; the editor lies where it draws.
    const QRectF text = a->rect.normalized().adjusted(dx - 1, dy, 1 - dx, -dy);
    QRectF frame = m_input.viewport.imageRectToView(text);
    // Added after the mapping, so the extra width is 4 view points at any zoom.
    frame.setWidth(frame.width() + 4);

    const double k = m_input.viewport.k();
    // The font follows the zoom, so a size of 20 at k = 0.5 is asked for as 10, but it does not go
    // below 4.
    QFont font = Theme::nsUIFont(std::max(s * k, 4.0), Theme::Weight::semibold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    if (m_textEditor->font() != font)
        m_textEditor->setFont(font);
    const auto attributes = AnnotationRenderer::textAttributes(*a);
    const QColor color = attributes.color.isValid() ? attributes.color : QColor(Qt::white);
    QPalette p = m_textEditor->palette();
    if (p.color(QPalette::Text) != color) {
        p.setColor(QPalette::Text, color);
        m_textEditor->setPalette(p);
    }
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    m_textEditor->setCurrentCharFormat(format);
    // The cursor scales too, but stays at least one pixel wide: k = 0.4 would round to 0.
    m_textEditor->setCursorWidth(std::max(1, int(std::round(k))));
    const QRect rect = frame.toAlignedRect();
    if (m_textEditor->geometry() != rect)
        m_textEditor->setGeometry(rect);
}

void CanvasView::textChanged()
{
    if (!m_textEditor)
        return;
    const auto found = CanvasViewTextLocal::find(m_model, m_editingID);
    if (!found)
        return;
    Annotation a = *found;
    // The box from before this change: its corner and right edge anchor the new one, and its area
    // has to be repainted.
    const QRectF old = a.rect.normalized();
    // Only the copy changes here. The document gets it at the end, once the bounds have been
    // checked.
    a.text = m_textEditor->toPlainText();
    // After the change, never inside it: a new wrapping lays the text out again under the feet of
    // the insertion that sent this signal.
    QMetaObject::invokeMethod(
        m_textEditor.data(), [editor = m_textEditor.data()] { editor->wrapFor(editor->toPlainText()); },
        Qt::QueuedConnection);
    if (CanvasViewTextLocal::cutPastBound(*m_textEditor, m_model.document()->annotations(), a))
        return; // the cut changed the text again, and that change was handled
    a.rect = QRectF(old.topLeft(), AnnotationRenderer::textSize(a));
    if (CanvasViewTextLocal::isBubble(a)) {
        // The first point is the bubble's tail. With the old box from 100 to 180 and the tail at
        // 200, a new width of 100 gives 80 to 180. Without a point the left edge stands in, and
        // the box stays where it was.
        const double tailX = a.points.isEmpty() ? a.rect.left() : a.points.first().x();
        // A tail on the right keeps the box's right edge: the box grows away from it.
        if (tailX > old.right())
            a.rect.moveRight(old.right());
    }
    QList<Annotation> all = m_model.document()->annotations();
    for (Annotation& b : all) {
        if (b.id == a.id)
            b = a;
    }
    // When the text shrinks, the new box no longer covers all of the old one, so the old area is
    // marked as well.
    invalidateRects({ old }, {});
    m_model.document()->setAnnotationsLive(all);
}

void CanvasView::createTextAnnotation(const QPointF& p)
{
    const EditorDocument::State before = m_model.document()->currentState();
    Annotation a = m_model.newAnnotation(AnnotationKind::text, EditorTool::text);
    a.text.clear();
    a.points = { p };
    const QSizeF size = AnnotationRenderer::textSize(a);
    // A bubble starts 1.1 font sizes to the right of the click, 22 pixels at size 20, and its tail
    // stays at the clicked point. Plain text starts at the click itself. Both are centred on it
    // vertically.
    const double left = CanvasViewTextLocal::isBubble(a) ? p.x() + 1.1 * a.fontSize : p.x();
    a.rect = QRectF(QPointF(left, p.y() - size.height() / 2), size);
    QList<Annotation> all = m_model.document()->annotations();
    all.append(a);
    endTextEditing();
    // Read before the live change below, which could alter the answer.
    const bool wasDirty = m_model.document()->isDirty();
    m_model.document()->setAnnotationsLive(all);
    beginTextEditing(a.id, before);
    // beginTextEditing leaves this flag alone when it is given a state, so it is set here.
    m_textWasDirty = wasDirty;
}

void CanvasView::endTextEditing()
{
    if (!m_textEditor)
        return;
    // The session is copied and its fields cleared before the editor is touched. A call that comes
    // back in while the editor is being hidden then finds no session and returns at once.
    const std::optional<QUuid> id = m_editingID;
    const std::optional<EditorDocument::State> before = m_textBefore;
    QPointer<CanvasTextEdit> editor = m_textEditor;
    // Has to be asked before hide(), which takes the focus away.
    const bool editorHadFocus = editor->hasFocus();
    m_textEditor.clear();
    m_editingID.reset();
    m_textBefore.reset();
    editor->onFinish = nullptr;
    disconnect(editor, nullptr, this, nullptr);
    editor->hide();
    // Deleted later, since this can be running inside a call from the editor itself.
    editor->deleteLater();

    const auto& doc = m_model.document();
    if (id && CanvasViewTextLocal::find(m_model, id)) {
        QList<Annotation> all = doc->annotations();
        const auto a = CanvasViewTextLocal::find(m_model, id);
        // A text of nothing but white space is removed, and its id must leave the selection with
        // it.
        if (a->text.trimmed().isEmpty()) {
            all.removeIf([&](const Annotation& b) { return b.id == *id; });
            QSet<QUuid> selection = m_model.selection();
            if (selection.remove(*id))
                m_model.setSelection(selection);
        }
        if (all != doc->annotations())
            doc->setAnnotationsLive(all);
        if (before && EditorDocument::State::isSame(doc->currentState(), *before))
            doc->cancelLive(*before, m_textWasDirty); // nothing typed: nothing to save either
        else if (before)
            doc->commit(*before);
    }
    // The canvas takes the focus if the editor had it or no other widget does; a field the user
    // has already moved to keeps it.
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    if (editorHadFocus || !focus || focus == window())
        setFocus(Qt::OtherFocusReason);
    update();
}
