/*
 * Turns changes of the editor's state into calls on the canvas and a `changed` signal. Setters
 * store the new value first, then tell the canvas where it is concerned, refresh the size readout
 * if it depends on the value, and emit last. Document edits enter through two closures set in the
 * constructor, one for finished changes and one for live ones.
 */
#include "KivEditor/EditorModel.h"

#include "KivKit/Settings/AppSettings.h"
#include "Platform/MainQueue.h"
#include "Platform/UserDefaults.h"

void EditorReadoutModel::setCursor(std::optional<QPointF> value)
{
    // QPointF compares with a tolerance, so a negligible move sends nothing.
    if (cursorValue == value)
        return;
    cursorValue = value;
    emit changed();
}

void EditorReadoutModel::setHoverColor(std::optional<QColor> value)
{
    if (hoverColorValue == value)
        return;
    hoverColorValue = value;
    emit changed();
}

void EditorReadoutModel::setActiveBoxText(std::optional<QString> value)
{
    if (activeBoxTextValue == value)
        return;
    activeBoxTextValue = std::move(value);
    emit changed();
}

EditorModel::EditorModel(EditorDocumentPtr document, QObject* parent)
    : QObject(parent)
    , doc(std::move(document))
    , currentTool(EditorTools::lastUsed())
    , unitPxValue(AppSettings::shared().measureInPixels())
    , snapValue(UserDefaults::standard().boolValue(snapKey).value_or(true))
{
    for (EditorTool tool : allCases<EditorTool>())
        styleTable.insert(tool, ToolStyle::stored(tool, UserDefaults::standard()));
    // The document is shared and can outlive the model; the guarded pointer turns a late callback
    // into a no-op.
    QPointer<EditorModel> self(this);
    doc->onChange = [self] {
        if (self)
            self->documentDidChange();
    };
    doc->onLiveChange = [self] {
        if (!self)
            return;
        // A live change leaves the selection and tick alone and sends no `changed` from the model.
        self->updateActiveBoxText();
        if (auto* canvas = self->liveCanvas())
            canvas->documentDidChangeLive();
    };
}

void EditorModel::setCanvas(EditorCanvasObserver* observer, QObject* lifetime)
{
    canvasObserver = observer;
    canvasLifetime = lifetime;
}

EditorCanvasObserver* EditorModel::liveCanvas() const
{
    // The observer is a raw pointer that cannot tell when its canvas dies; the QPointer beside it
    // becomes null then.
    return canvasLifetime ? canvasObserver : nullptr;
}

void EditorModel::documentDidChange()
{
    QSet<QUuid> ids;
    ids.reserve(doc->annotations().size());
    for (const Annotation& a : doc->annotations())
        ids.insert(a.id);
    // Drops deleted annotations: with A and B selected and B gone, A stays. This sends a `changed`
    // of its own, while the tick still has its old value.
    if (!ids.contains(selectionSet))
        setSelection(selectionSet & ids);
    ++tickValue;
    updateActiveBoxText();
    if (auto* canvas = liveCanvas())
        canvas->documentDidChange();
    emit changed();
}

void EditorModel::setTool(EditorTool tool)
{
    if (tool == currentTool)
        return;
    const EditorTool old = currentTool;
    currentTool = tool;
    UserDefaults::standard().setString(EditorTools::lastToolKey, rawValue(tool));
    if (beautifyOpenValue)
        setBeautifyOpen(false);
    // Text editing ends with the new tool already set but the selection and region still
    // untouched.
    if (auto* canvas = liveCanvas())
        canvas->endTextEditing();
    if (tool != EditorTool::select)
        setSelection({});
    // Only leaving crop clears the region; switches between other tools keep it.
    if (old == EditorTool::crop && tool != EditorTool::crop)
        setRegion(std::nullopt);
    if (auto* canvas = liveCanvas())
        canvas->toolDidChange();
    emit changed();
}

void EditorModel::setSelection(const QSet<QUuid>& selection)
{
    const QSet<QUuid> old = selectionSet;
    selectionSet = selection;
    selectionDidChange(old);
}

void EditorModel::selectionDidChange(const QSet<QUuid>& old)
{
    if (old == selectionSet)
        return;
    if (auto* canvas = liveCanvas())
        canvas->selectionDidChange(old, selectionSet);
    updateActiveBoxText();
    emit changed();
}

void EditorModel::setRegion(const std::optional<QRectF>& region)
{
    const std::optional<QRectF> old = regionValue;
    regionValue = region;
    regionDidChange(old);
}

void EditorModel::regionDidChange(const std::optional<QRectF>& old)
{
    // Two absent regions count as equal. The exact comparison lets through tiny changes that
    // QRectF's tolerant == would swallow.
    const bool same = (!old && !regionValue) || (old && regionValue && rectsExactlyEqual(*old, *regionValue));
    if (same)
        return;
    if (auto* canvas = liveCanvas())
        canvas->regionDidChange(old, regionValue);
    updateActiveBoxText();
    emit changed();
}

void EditorModel::setZoom(double zoom)
{
    const double old = zoomValue;
    zoomValue = zoom;
    // Zooming from 1 to 1.1 to 1.2 before the queue runs sends one `changed`, and its listeners
    // read 1.2.
    if (zoom == old || refreshPending)
        return;
    refreshPending = true;
    QPointer<EditorModel> self(this);
    MainQueue::async([self] {
        if (!self)
            return;
        // Cleared before the signal, so a listener that zooms again gets a new refresh.
        self->refreshPending = false;
        emit self->changed();
    });
}

void EditorModel::setUnitPx(bool value)
{
    // There is no equality check here or in the setters below, so a `changed` listener calling one
    // unconditionally would recurse.
    unitPxValue = value;
    if (auto* canvas = liveCanvas())
        canvas->redrawAll();
    updateActiveBoxText();
    emit changed();
}

void EditorModel::setOverlaysHidden(bool value)
{
    overlaysHiddenValue = value;
    if (auto* canvas = liveCanvas())
        canvas->redrawAll();
    emit changed();
}

void EditorModel::setBeautifyOpen(bool value)
{
    beautifyOpenValue = value;
    emit changed();
}

void EditorModel::setEscHint(std::optional<EditorEscHintKind> value)
{
    escHintValue = value;
    emit changed();
}

void EditorModel::setSnap(bool value)
{
    snapValue = value;
    UserDefaults::standard().setBool(snapKey, value);
    emit changed();
}

void EditorModel::setRenaming(bool value)
{
    renamingValue = value;
    emit changed();
}

QList<Annotation> EditorModel::selectedAnnotations() const
{
    // The result follows document order, since the set has none.
    QList<Annotation> result;
    for (const Annotation& a : doc->annotations()) {
        if (selectionSet.contains(a.id))
            result.append(a);
    }
    return result;
}

EditorTool EditorModel::styleTool() const
{
    // With the second and fourth annotations selected, the second decides. With none selected, the
    // select tool itself is returned.
    if (currentTool == EditorTool::select) {
        for (const Annotation& a : doc->annotations()) {
            if (selectionSet.contains(a.id))
                return EditorTools::fromKind(a.kind);
        }
    }
    return currentTool;
}

ToolStyle EditorModel::currentStyle() const
{
    return style(styleTool());
}

ToolStyle EditorModel::style(EditorTool tool) const
{
    const auto found = styleTable.constFind(tool);
    return found != styleTable.constEnd() ? *found : ToolStyle::defaults(tool);
}
