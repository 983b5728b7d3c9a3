/*
 * Turns key presses and releases into changes to the model, the document or the gesture in
 * progress. keyDown handles the fixed keys first and passes the rest to keyByText only when no
 * Ctrl, Alt or Meta is held; the bool result tells the caller whether the key was consumed. Space
 * and Z are held keys: the flags set here decide in press() what a drag does, and keyUp or
 * focusLost clears them. Escape and the arrows act on one target per press, chosen by a fixed
 * priority.
 */
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivEditor/EditorModel.h"
#include "KivEditor/PixelBuffer.h"
#include "KivKit/UI/Theme.h"

#include <algorithm>
#include <cmath>

bool CanvasInput::keyDown(const CanvasKey& event)
{
    syncZoomFromModel();
    const auto mods = event.modifiers;
    switch (event.key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (m_model.tool() == EditorTool::crop) {
            applyCrop();
        } else if (m_model.selection().size() == 1) {
            // The selection holds ids while first() needs an actual annotation, so the fetched
            // list is counted again before it is read.
            const QList<Annotation> selected = m_model.selectedAnnotations();
            if (selected.size() == 1 && selected.first().kind == AnnotationKind::text)
                m_host.beginTextEditing(selected.first().id, std::nullopt);
        }
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab arrives as its own key
        // With no known pointer position there is no pixel to copy, but the key still counts as
        // handled.
        if (lastMouse)
            copyColorAt(
                viewport.viewToImage(*lastMouse), event.key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Space:
        if (!event.autoRepeat) {
            spaceDown = true;
            updateCursor();
        }
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!m_model.selection().isEmpty()) {
            // Copied first, so the ids to delete stay fixed whatever the deletion does to the
            // selection.
            const QSet<QUuid> selection = m_model.selection();
            m_model.document()->deleteAnnotations(selection);
            setSelection({});
        }
        return true;
    case Qt::Key_Escape:
        handleEscape();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        handleArrow(event.key, mods);
        return true;
    default:
        break;
    }
    // Shift is missing from this mask on purpose: shifted text still goes to keyByText, while the
    // other combinations are left to the caller.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return keyByText(event);
}

// The order of the matches matters. Digits go to the spotlight darkness, then to the swatches,
// then come the fixed letters and signs, and the tool shortcuts are asked last, so a tool can't
// claim a key that is matched earlier.
bool CanvasInput::keyByText(const CanvasKey& event)
{
    const QString text = event.text;
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    // Only plain decimal digits: "+5", " 5" or "05" are not digit keys.
    isNumber = isNumber && text.size() == 1 && text.at(0).isDigit();
    if (isNumber && n >= 1 && n <= 9) {
        bool spotlightContext = m_model.tool() == EditorTool::spotlight;
        for (const Annotation& a : m_model.selectedAnnotations())
            spotlightContext = spotlightContext || a.kind == AnnotationKind::spotlight;
        if (spotlightContext) {
            // Key 3 gives 0.3 and key 9 gives 0.9. While a spotlight is selected or its tool is
            // active, digits therefore don't choose colours.
            setSpotlightDarkness(n / 10.0);
            return true;
        }
    }
    const QList<QColor>& swatches = Theme::swatches();
    // Keys count from one and the list from zero, so 1 takes swatches[0]. A digit beyond the last
    // swatch falls through to the later matches.
    if (isNumber && n >= 1 && n <= swatches.size()) {
        m_model.setColor(RGBA::fromColor(swatches[n - 1]));
        return true;
    }
    const QString lower = text.toLower();
    if (lower == QLatin1String("z")) {
        if (!event.autoRepeat) {
            zDown = true;
            // keyUp needs this pair as well as zDown to recognise the release, so the two are set
            // and cleared together.
            zKey = std::pair { event.key, event.scanCode };
            updateCursor();
        }
        return true;
    }
    if (lower == QLatin1String("q") || lower == QLatin1String("w")) {
        centerOnCorner(lower == QLatin1String("w"));
        return true;
    }
    if (lower == QStringLiteral("`")) {
        m_model.setOverlaysHidden(!m_model.overlaysHidden());
        m_host.redrawAll();
        return true;
    }
    if (lower == QLatin1String("[") || lower == QLatin1String("]")) {
        stepBrackets(lower == QLatin1String("]") ? 1 : -1);
        return true;
    }
    // Gets the text as typed, not the lowered copy, so the lookup sees the letter case.
    if (const auto tool = EditorTools::fromShortcut(text)) {
        m_model.setTool(*tool);
        return true;
    }
    return false;
}

// With a region, each edge moves by d, so both sides change by two: 10 by 10 at (5,5) becomes 12
// by 12 at (4,4) for "]", cut off at the image. Without one, the step goes to the font size or the
// line width of the current tool.
void CanvasInput::stepBrackets(int d)
{
    if (const auto region = m_model.region()) {
        const QRectF image(QPointF(0, 0), imageSize());
        setRegion(region->adjusted(-d, -d, d, d).intersected(image));
        return;
    }
    const ToolStyle style = m_model.currentStyle();
    // Text steps by 2 and stays within 8 to 96, so "]" at 95 gives 96; widths step by 1 within 1
    // to 16.
    if (m_model.styleTool() == EditorTool::text)
        m_model.setFontSize(std::clamp(style.fontSize + 2 * d, 8.0, 96.0));
    else
        m_model.setWidth(std::clamp(style.width + d, 1.0, 16.0));
}

bool CanvasInput::keyUp(const CanvasKey& event)
{
    if (zDown && zKey) {
        // The physical key that set Z releases it on every layout; without one, the same Qt key.
        const bool same = zKey->second != 0 ? event.scanCode == zKey->second : event.key == zKey->first;
        if (same && !event.autoRepeat) {
            zDown = false;
            zKey.reset();
            updateCursor();
            return true;
        }
    }
    if (event.key == Qt::Key_Space) {
        // A held key can deliver repeated releases while it is still down; only the real one ends
        // the mode.
        if (!event.autoRepeat) {
            spaceDown = false;
            // Only a pan depends on Space. Another gesture keeps running when the key goes up.
            if (op.is(DragOp::Kind::pan))
                op = DragOp {};
            updateCursor();
        }
        return true;
    }
    return false;
}

void CanvasInput::modifiersChanged()
{
    updateCursor();
}

// A key released while the focus is elsewhere sends no release here, so held keys and a running
// pan would otherwise stick.
void CanvasInput::focusLost()
{
    if (!spaceDown && !zDown)
        return;
    spaceDown = false;
    zDown = false;
    zKey.reset();
    if (op.is(DragOp::Kind::pan))
        op = DragOp {};
    updateCursor();
}

// One press takes back one thing: a move or resize in progress, then another gesture, then the
// region, then the selection, and at last the host gets the key.
void CanvasInput::handleEscape()
{
    const auto& doc = m_model.document();
    if ((op.is(DragOp::Kind::move) || op.is(DragOp::Kind::handle)) && op.before) {
        // Copied out of op because the ids are still read from it after the document has been
        // rolled back.
        const EditorDocument::State before = *op.before;
        const bool wasDirty = op.wasDirty;
        doc->cancelLive(before, wasDirty);
        QSet<QUuid> ids;
        for (const Annotation& a : before.annotations)
            ids.insert(a.id);
        // Copies made by an Alt drag are not in the earlier state, so their ids must leave the
        // selection; if only copies were selected, it ends up empty.
        setSelection(m_model.selection() & ids);
        resetDrag();
        return;
    }
    // These gestures saved no document state, so dropping the draft and the op is enough.
    if (draft || !op.isNone()) {
        resetDrag();
        return;
    }
    if (m_model.region()) {
        setRegion(std::nullopt);
    } else if (!m_model.selection().isEmpty()) {
        setSelection({});
    } else {
        m_host.performEscape();
    }
}

void CanvasInput::resetDrag()
{
    draft.reset();
    op = DragOp {};
    rubber.reset();
    guides.clear();
    m_model.updateActiveBoxText(std::nullopt);
    m_host.redrawAll();
}

void CanvasInput::handleArrow(int key, Qt::KeyboardModifiers modifiers)
{
    // Steps are in image pixels. Outside pixel units a shot of scale 2 moves by 2, and by 20 with
    // Shift.
    const double unit = m_model.unitPx() ? 1 : m_model.document()->shot()->scale;
    const double s = unit * ((modifiers & Qt::ShiftModifier) ? 10 : 1);
    QPointF v;
    switch (key) {
    case Qt::Key_Left:
        v = QPointF(-s, 0);
        break;
    case Qt::Key_Right:
        v = QPointF(s, 0);
        break;
    case Qt::Key_Up:
        v = QPointF(0, -s);
        break;
    default:
        v = QPointF(0, s);
        break;
    }
    const bool command = modifiers & Qt::ControlModifier;
    if (m_model.tool() == EditorTool::measure && m_model.selection().isEmpty() && lastMouse) {
        measureAtPointer(v.y() != 0, viewport.viewToImage(*lastMouse));
        return;
    }
    if (!m_model.selection().isEmpty()) {
        const QSet<QUuid> selection = m_model.selection();
        m_model.document()->edit(
            [&](EditorDocument::State& state) { nudge(state, selection, command, v.x(), v.y()); },
            QStringLiteral("nudge"));
        return;
    }
    if (const auto region = m_model.region()) {
        QRectF r = *region;
        // Resizing keeps the top left corner and stops at 1: width 5 with Ctrl+Shift+Left at unit
        // 1 becomes 1, not -5.
        if (command)
            r.setSize(QSizeF(std::max(r.width() + v.x(), 1.0), std::max(r.height() + v.y(), 1.0)));
        else
            r.translate(v);
        setRegion(r.intersected(QRectF(QPointF(0, 0), imageSize())));
    }
}

void CanvasInput::nudge(
    EditorDocument::State& state, const QSet<QUuid>& selection, bool resize, double dx, double dy)
{
    for (Annotation& a : state.annotations) {
        if (!selection.contains(a.id))
            continue;
        // With Ctrl held, kinds that aren't resizable boxes are moved instead, so a mixed
        // selection does both.
        if (resize && isResizableBox(a.kind)) {
            a.rect.setSize(QSizeF(std::max(a.rect.width() + dx, 1.0), std::max(a.rect.height() + dy, 1.0)));
        } else {
            // Points and rect move together, because a kind may use either or both, as the
            // magnifier does.
            for (QPointF& point : a.points)
                point += QPointF(dx, dy);
            a.rect.translate(dx, dy);
        }
    }
}

void CanvasInput::measureAtPointer(bool vertical, const QPointF& p)
{
    const auto buffer = m_model.pixelBuffer();
    if (!buffer)
        return;
    // Written as a negated condition so that a NaN coordinate also leaves here, before the
    // conversion to int.
    if (!(p.x() >= 0 && p.y() >= 0 && p.x() < buffer->width() && p.y() < buffer->height()))
        return;
    Annotation a = m_model.newAnnotation(AnnotationKind::measure, EditorTool::measure);
    const int x = int(p.x()), y = int(p.y());
    const auto c0 = buffer->pixel(x, y);
    // Compares with the pixel under the pointer, not with the neighbour, so a slow gradient ends
    // the run too. Differences of 12 in each channel add up to 36 and pass; 37 stops.
    const auto similar = [&](int px, int py) {
        const auto c = buffer->pixel(px, py);
        return std::abs(c.r - c0.r) + std::abs(c.g - c0.g) + std::abs(c.b - c0.b) < 37;
    };
    if (vertical) {
        int up = 0, down = 0;
        while (y - up - 1 >= 0 && similar(x, y - up - 1))
            ++up;
        while (y + down + 1 < buffer->height() && similar(x, y + down + 1))
            ++down;
        // The added 1 takes in the last pixel whole: y 10 with 3 up and 4 down runs from 7 to 15,
        // a length of 8 for the pixels 7 to 14.
        a.points = { QPointF(p.x(), y - up), QPointF(p.x(), y + down + 1) };
    } else {
        int left = 0, right = 0;
        while (x - left - 1 >= 0 && similar(x - left - 1, y))
            ++left;
        while (x + right + 1 < buffer->width() && similar(x + right + 1, y))
            ++right;
        a.points = { QPointF(x - left, p.y()), QPointF(x + right + 1, p.y()) };
    }
    const QPointF d = a.points[1] - a.points[0];
    if (std::hypot(d.x(), d.y()) >= 1)
        m_model.document()->add(a);
}

void CanvasInput::setSpotlightDarkness(double darkness)
{
    m_model.setDim(darkness);
    m_model.document()->edit([&](EditorDocument::State& state) { applySpotlightDarkness(state, darkness); },
        QStringLiteral("spotDim"));
}

// Ignores the selection: each spotlight in the state takes the new value.
void CanvasInput::applySpotlightDarkness(EditorDocument::State& state, double darkness)
{
    for (Annotation& a : state.annotations) {
        if (a.kind == AnnotationKind::spotlight)
            a.param = darkness;
    }
}
