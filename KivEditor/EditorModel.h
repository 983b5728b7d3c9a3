#pragma once

#include "KivEditor/EditorCanvasObserver.h"
#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorTool.h"
#include "KivEditor/PixelBuffer.h"
#include "KivEditor/ToolStyle.h"
#include "KivKit/Formats/RawEnum.h"
#include "KivKit/Shot/RecognizedLine.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

// Pointer and size readouts, apart from the model so that pointer movement redraws only what
// shows them.
class EditorReadoutModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<QPointF> cursor() const { return cursorValue; }
    std::optional<QColor> hoverColor() const { return hoverColorValue; }
    std::optional<QString> activeBoxText() const { return activeBoxTextValue; }
    void setCursor(std::optional<QPointF> value);
    void setHoverColor(std::optional<QColor> value);
    void setActiveBoxText(std::optional<QString> value);

signals:
    void changed();

private:
    std::optional<QPointF> cursorValue;
    std::optional<QColor> hoverColorValue;
    std::optional<QString> activeBoxTextValue;
};

// Why the window shows the banner that explains Esc.
enum class EditorEscHintKind { onboarding, firstRun };

// One style control; the first thirteen are tool-style fields.
enum class StyleField {
    color,
    width,
    stroke,
    fill,
    shadow,
    outline,
    corner,
    fontSize,
    block,
    dim,
    factor,
    solid,
    smooth,
    opacity,
    counterStart
};

template <> struct RawCases<StyleField> {
    static constexpr std::array<std::pair<StyleField, const char*>, 15> table { {
        { StyleField::color, "color" },
        { StyleField::width, "width" },
        { StyleField::stroke, "stroke" },
        { StyleField::fill, "fill" },
        { StyleField::shadow, "shadow" },
        { StyleField::outline, "outline" },
        { StyleField::corner, "corner" },
        { StyleField::fontSize, "fontSize" },
        { StyleField::block, "block" },
        { StyleField::dim, "dim" },
        { StyleField::factor, "factor" },
        { StyleField::solid, "solid" },
        { StyleField::smooth, "smooth" },
        { StyleField::opacity, "opacity" },
        { StyleField::counterStart, "counterStart" },
    } };
};

// The observable state of one editor window around its document: tool and styles, selection,
// region, zoom, switches, readouts and caches derived from the base image. Main thread only.
// `changed` is sent after every change of a published field.
class EditorModel : public QObject {
    Q_OBJECT
public:
    explicit EditorModel(EditorDocumentPtr document, QObject* parent = nullptr);

    const EditorDocumentPtr& document() const { return doc; }
    EditorReadoutModel& readouts() { return readoutModel; }

    // The canvas registers itself; `lifetime` is the canvas object, so a destroyed canvas is
    // never called.
    void setCanvas(EditorCanvasObserver* observer, QObject* lifetime);
    // The owning window controller (never called by the model).
    QPointer<QObject> controller;

    EditorTool tool() const { return currentTool; }
    void setTool(EditorTool tool);
    const QHash<EditorTool, ToolStyle>& styles() const { return styleTable; }
    const QSet<QUuid>& selection() const { return selectionSet; }
    void setSelection(const QSet<QUuid>& selection);
    double zoom() const { return zoomValue; }
    void setZoom(double zoom);
    bool unitPx() const { return unitPxValue; }
    void setUnitPx(bool value);
    const std::optional<QRectF>& region() const { return regionValue; }
    void setRegion(const std::optional<QRectF>& region);
    bool overlaysHidden() const { return overlaysHiddenValue; }
    void setOverlaysHidden(bool value);
    bool beautifyOpen() const { return beautifyOpenValue; }
    void setBeautifyOpen(bool value);
    std::optional<EditorEscHintKind> escHint() const { return escHintValue; }
    void setEscHint(std::optional<EditorEscHintKind> value);
    bool snap() const { return snapValue; }
    void setSnap(bool value);
    int tick() const { return tickValue; }
    bool renaming() const { return renamingValue; }
    void setRenaming(bool value);

    QList<Annotation> selectedAnnotations() const;
    EditorTool styleTool() const;
    ToolStyle currentStyle() const;
    ToolStyle style(EditorTool tool) const;

    void setColor(const RGBA& color);
    void setQColor(const QColor& color);
    void setWidth(double width);
    void setFontSize(double size);
    void setDim(double dim);
    void setStroke(StrokeKind stroke);
    void setStyleValue(StyleField field, double value, const std::function<void(ToolStyle&, double)>& change);
    void setStyleFlag(StyleField field, bool value, const std::function<void(ToolStyle&, bool)>& change);

    // A new annotation of the kind styled from the tool's style; not added to the document.
    Annotation newAnnotation(AnnotationKind kind, EditorTool tool) const;
    // Applies one field of a style to one annotation, as the style setters do.
    Annotation applyStyleField(StyleField field, const ToolStyle& style, Annotation annotation) const;
    // The text box sized to its text at its font size (bubble margins when filled above 0.5).
    static void fitTextBox(Annotation& annotation);

    void updateActiveBoxText(const std::optional<QRectF>& rect = std::nullopt);
    int displayLength(double pixels) const;
    QString imageSizeText() const;

    // The pixel copy of the base image, made once per base image (a failed copy is not retried).
    std::shared_ptr<const KivEditor::PixelBuffer> pixelBuffer();
    // The colour of a base-image pixel: from the pixel copy when one is made (clamped into the
    // image), else from the image (none outside it). Never makes the copy itself.
    std::optional<QColor> colorAt(double x, double y) const;
    // The recognised lines of the base image: at once when known for this image (the completion
    // runs before returning), else none, with the completion called when they arrive. A request
    // joins one already running for the same image.
    std::optional<QList<RecognizedLine>> recognizeText(
        std::function<void(const QList<RecognizedLine>&)> completion = {});
    // The recognised lines kept for the current base image, none when they were read from another.
    std::optional<QList<RecognizedLine>> cachedRecognition() const;
    // Keeps lines read from the base image of `baseVersion`; nothing once the base has changed.
    void storeRecognition(const QList<RecognizedLine>& lines, int baseVersion);
    QString suggestedName() const;

    static inline const QString snapKey = QStringLiteral("KivEditor.snap");

signals:
    void changed();

private:
    void documentDidChange();
    void selectionDidChange(const QSet<QUuid>& old);
    void regionDidChange(const std::optional<QRectF>& old);
    void changeStyle(StyleField field, const std::function<void(ToolStyle&)>& change);
    EditorCanvasObserver* liveCanvas() const;

    EditorDocumentPtr doc;
    EditorReadoutModel readoutModel;
    EditorCanvasObserver* canvasObserver = nullptr;
    QPointer<QObject> canvasLifetime;
    EditorTool currentTool;
    QHash<EditorTool, ToolStyle> styleTable;
    QSet<QUuid> selectionSet;
    double zoomValue = 1;
    bool refreshPending = false;
    bool unitPxValue = false;
    std::optional<QRectF> regionValue;
    bool overlaysHiddenValue = false;
    bool beautifyOpenValue = false;
    std::optional<EditorEscHintKind> escHintValue;
    bool snapValue = true;
    int tickValue = 0;
    bool renamingValue = false;
    std::optional<std::pair<int, QList<RecognizedLine>>> ocrCache;
    std::optional<std::pair<int, std::shared_ptr<const KivEditor::PixelBuffer>>> pixelCache;
    // Completions waiting for a recognition that runs, by the base version it reads.
    QHash<int, QList<std::function<void(const QList<RecognizedLine>&)>>> ocrWaiting;
};
