/*
 * Carries out the one-shot actions on pixels and text: copying a colour, selecting an area of like
 * colour, covering text with masks and cropping. They work from the model's pixel buffer and
 * recognised lines, either of which may be absent, and their results go to the clipboard, the
 * model's region or the document. Masks are built on a copy of the document's state, which is
 * applied and committed only if it differs from the state before.
 */
#include "KivEditor/CanvasView/CanvasInput.h"

#include "KivEditor/ColorCopyText.h"
#include "KivEditor/EditorModel.h"
#include "KivEditor/PixelBuffer.h"
#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"

#include <cmath>

void CanvasInput::copyColorAt(const QPointF& p, bool useInk)
{
    const QSizeF size = imageSize();
    if (!(p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height()))
        return;
    std::optional<QColor> color;
    if (useInk) {
        const auto buffer = m_model.pixelBuffer();
        if (!buffer)
            return;
        const auto ink = buffer->inkColor(int(p.x()), int(p.y()));
        // The channels are divided by 255 because fromRgbF expects 0 to 1; a channel of 51 becomes
        // 0.2.
        color = QColor::fromRgbF(float(ink.r / 255.0), float(ink.g / 255.0), float(ink.b / 255.0));
    } else {
        color = m_model.colorAt(p.x(), p.y());
    }
    if (!color)
        return;
    const QString text = colorCopyText(*color, AppSettings::shared().colorCopyFormat());
    Clipboard::copyString(text);
    const auto toast = Kiv::shared().toast;
    if (toast)
        toast(Lang::pick(QStringLiteral("Colour copied"), QStringLiteral("Đã chép mã màu")), text,
            KivMood::saved);
}

void CanvasInput::pickSameColourRegion(const QPointF& p)
{
    const auto buffer = m_model.pixelBuffer();
    if (!buffer)
        return;
    const auto found = buffer->floodFillBounds(int(p.x()), int(p.y()), 24, 4000000);
    // A point left of or above the image truncates towards zero onto its first column or row;
    // only points that lie on the image pick an area.
    if (!found || p.x() < 0 || p.y() < 0)
        return;
    setRegion(QRectF(*found));
    // The new region replaces the selection, so the two do not stand side by side.
    setSelection({});
}

void CanvasInput::maskTextInRect(const QRectF& r)
{
    const auto buffer = m_model.pixelBuffer();
    const std::optional<QList<RecognizedLine>> lines = m_model.recognizeText();
    QList<QRectF> pieces;
    if (lines) {
        // A line that lies only partly in the area is cut to it with 2 pixels to spare: for an
        // area from x = 100 to 200, a line from 0 to 500 gives a piece from 98 to 202.
        const QRectF grown = r.adjusted(-2, -2, 2, 2);
        for (const RecognizedLine& line : *lines) {
            if (line.rect.intersects(r))
                pieces.append(line.rect.intersected(grown));
        }
    }
    const bool hit = !pieces.isEmpty();
    // With no text found, the marked area itself becomes the single mask.
    if (!hit)
        pieces = { r };
    const auto& doc = m_model.document();
    const EditorDocument::State before = doc->currentState();
    EditorDocument::State s = before;
    appendTextMasks(m_model, s, pieces, buffer.get());
    if (!EditorDocument::State::isSame(s, before)) {
        doc->apply(s);
        doc->commit(before);
    }
    // No list at all means the text has not been read yet, while an empty list means there is
    // none; only the first case needs the notice.
    if (!hit && !lines) {
        const auto toast = Kiv::shared().toast;
        if (toast)
            toast(Lang::pick(
                      QStringLiteral("Still reading the text…"), QStringLiteral("Đang đọc chữ trong ảnh…")),
                Lang::pick(QStringLiteral("Covered the whole area this time."),
                    QStringLiteral("Lần này che cả vùng đã chọn.")),
                KivMood::ready);
    }
}

// Changes only the state passed in; applying and committing it is the caller's part. Style sizes
// are multiplied by the shot's scale to get image pixels.
void CanvasInput::appendTextMasks(const EditorModel& model, EditorDocument::State& state,
    const QList<QRectF>& pieces, const KivEditor::PixelBuffer* buffer)
{
    const ToolStyle t = model.style(EditorTool::textMask);
    const double scale = model.document()->shot()->scale;
    for (const QRectF& piece : pieces) {
        Annotation a(AnnotationKind::textMask);
        a.width = t.width * scale;
        a.stroke = t.stroke;
        a.fill = t.fill;
        a.corner = t.corner * scale;
        a.fontSize = t.fontSize * scale;
        if (EditorTools::usesOutline(EditorTool::textMask) && t.outline)
            a.outline = true;
        a.shadow = false;
        // The box grows by 1 pixel and is then rounded outwards to whole pixels, so no edge cuts
        // through a pixel: a piece from 10.4 to 50.2 becomes 9 to 52.
        const QRectF grown = piece.adjusted(-1, -1, 1, 1);
        a.rect = QRectF(QPointF(std::floor(grown.left()), std::floor(grown.top())),
            QPointF(std::ceil(grown.right()), std::ceil(grown.bottom())));
        a.color = buffer ? buffer->borderColor(piece) : RGBA(1, 1, 1, 1);
        state.annotations.append(a);
    }
}

void CanvasInput::applyCrop()
{
    const auto region = m_model.region();
    if (!region || region->width() < 2 || region->height() < 2)
        return;
    m_model.document()->crop(*region);
    // The region was measured on the image before the crop, so it is dropped; the sync that
    // follows must come after the crop to pick up the new size for the fit.
    setRegion(std::nullopt);
    userZoomed = false;
    syncZoomFromModel();
    fitRect(QRectF(QPointF(0, 0), imageSize()), std::nullopt, 1);
}
