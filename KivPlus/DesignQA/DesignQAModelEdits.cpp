/*
 * Turns the outcome of a comparison into something lasting: annotations in the editor's document,
 * or a report on disk. The placed design and the grid both enter the document through one helper,
 * which pastes an image and then corrects the size and opacity of the annotation that the paste
 * made. Region rectangles are in shot pixels, and mark sizes are multiplied by shotScale to keep
 * their proportions on a scaled shot. putOnShot and addGridLayer stop when the editor is gone,
 * while the report needs only the model's own data.
 */
#include "KivPlus/DesignQA/DesignQAModel.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/DesignQA/QAReport.h"
#include "KivPlus/Shared/PlusFiles.h"
#include "KivPlus/Shared/PlusLang.h"
#include "KivPlus/Shared/PlusToast.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace DesignQAModelEditsLocal {

using PlusLang::pick;

} // namespace DesignQAModelEditsLocal

// The paste gives back only an id, so the new annotation is looked up by it, copied, changed and
// written back. The editor pointer is used unchecked here, so callers must test it first.
void DesignQAModel::addImageLayer(const QImage& image, double layerOpacity)
{
    const EditorDocumentPtr document = editor->editorDocument();
    const QUuid id = document->pasteImage(image);
    for (const Annotation& annotation : document->annotations()) {
        if (annotation.id != id)
            continue;
        Annotation layer = annotation;
        layer.opacity = layerOpacity;
        // Sits at the origin with one document unit per image pixel, whatever position and size
        // the paste chose.
        layer.rect = QRectF(0, 0, image.width(), image.height());
        document->updateAnnotation(layer, std::nullopt);
        return;
    }
}

// Returns false only when there is no editor. An empty region list still counts as success, and
// the toast then says that nothing differs.
bool DesignQAModel::putOnShot()
{
    using namespace DesignQAModelEditsLocal;
    if (!editor)
        return false;
    if (!placed.isNull())
        addImageLayer(placed, designOpacity / 100);
    const EditorDocumentPtr document = editor->editorDocument();
    const double s = shotScale;
    for (const QAEngine::Region& region : found) {
        const QRectF r = region.rect;
        Annotation box(AnnotationKind::rect);
        box.rect = r;
        box.color = RGBA::fromColor(Theme::nsMarkRed());
        box.width = 2 * s;
        box.shadow = false;
        document->add(box);
        Annotation counter(AnnotationKind::counter);
        // Centres the badge on the box's top left corner: with s = 2 and r.left() = 100 it spans
        // 80 to 120. Near the shot's edge it is held at 0 instead of going negative.
        counter.rect
            = QRectF(std::max(0.0, r.left() - 10 * s), std::max(0.0, r.top() - 10 * s), 20 * s, 20 * s);
        counter.number = region.id;
        counter.color = RGBA::fromColor(Theme::nsMarkRed());
        document->add(counter);
        if (region.dx) {
            Annotation caption(AnnotationKind::text);
            caption.text = region.caption();
            caption.color = RGBA::fromColor(Theme::nsSun());
            caption.fill = 1;
            caption.fontSize = 11 * s;
            // Keeps the caption inside the right edge: in a shot 1000 wide with s = 2, a region
            // ending at 900 would put it at 912, so it moves back to 760 and ends at 992. On a
            // shot narrower than 120 * s it starts at 0.
            const double x = std::max(0.0, std::min(shotImage.width() - 120 * s, r.right() + 6 * s));
            caption.rect = QRectF(x, r.top(), 116 * s, 22 * s);
            caption.points = { QPointF(x, r.top() + 11 * s) };
            document->add(caption);
        }
    }
    editor->selectTool(QStringLiteral("select"));
    const QString title = found.empty() ? pick("No differences found", "Không thấy vùng lệch")
                                        : Lang::pick(QStringLiteral("%1 regions differ").arg(found.size()),
                                            QStringLiteral("%1 vùng lệch").arg(found.size()));
    PlusToast::show(title,
        pick("Select the design layer to change its opacity.", "Chọn lớp thiết kế để đổi độ mờ."),
        KivMood::saved);
    return true;
}

QImage DesignQAModel::gridImage(int width, int height, double gridStep, double scale, double columns)
{
    QImage grid(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    if (grid.isNull())
        return grid;
    grid.setColorSpace(QColorSpace::SRgb);
    grid.fill(Qt::transparent);
    const double W = width;
    const double H = height;
    const double step = gridStep * scale;
    // Besides a grid too dense to read, this stops a zero or negative step, with which the loops
    // below would not end. The result is then a blank image, not a null one.
    if (step < 2)
        return grid;
    QPainter painter(&grid);
    const double line = std::max(1.0, 0.5 * scale);
    const auto pen = [line](int index) {
        QColor color = Theme::nsBlue();
        color.setAlphaF(index % 4 == 0 ? 0.45f : 0.18f);
        return QPen(color, line);
    };
    int index = 0;
    for (double x = 0; x <= W; x += step, ++index) {
        painter.setPen(pen(index));
        painter.drawLine(QPointF(x, 0), QPointF(x, H));
    }
    index = 0;
    for (double y = 0; y <= H; y += step, ++index) {
        painter.setPen(pen(index));
        painter.drawLine(QPointF(0, y), QPointF(W, y));
    }
    const int c = static_cast<int>(columns);
    if (c > 0) {
        // There is a gutter on both outer sides too, hence c + 1 of them. With W = 1000, gridStep
        // 5, scale 2 and 4 columns, the gutter is 20 and each column is (1000 - 100) / 4 = 225
        // wide, the last ending at 980.
        const double gutter = 2 * gridStep * scale;
        const double cw = (W - (c + 1) * gutter) / c;
        if (cw > 0) {
            QColor fill = Theme::nsAccent();
            fill.setAlphaF(0.1f);
            for (int i = 0; i < c; ++i)
                painter.fillRect(QRectF(gutter + i * (gutter + cw), 0, cw, H), fill);
        }
    }
    return grid;
}

void DesignQAModel::addGridLayer()
{
    if (!editor)
        return;
    const QSizeF size = editor->editorDocument()->pixelSize();
    const QImage grid = gridImage(
        static_cast<int>(size.width()), static_cast<int>(size.height()), gridPoints, shotScale, columnCount);
    if (grid.isNull())
        return;
    // Full layer opacity, because the grid's lines and columns already carry their own alpha.
    addImageLayer(grid, 1);
    PlusToast::show(
        DesignQAModelEditsLocal::pick("Grid layer added", "Đã thêm lớp lưới"), std::nullopt, KivMood::saved);
}

void DesignQAModel::exportReport()
{
    using namespace DesignQAModelEditsLocal;
    const QAReport::Saved saved = QAReport::save(PlusFiles::saveFolder(), shotImage, found, shotTitle,
        shotScale, offsetX, offsetY, static_cast<int>(thresholdPercent));
    // A report is saved only with both of its files.
    if (!saved.png || !saved.markdown) {
        PlusToast::show(
            pick("Could not write the report", "Không ghi được báo cáo"), std::nullopt, KivMood::error);
        return;
    }
    if (reveal)
        reveal(*saved.png);
    PlusToast::show(
        pick("QA report saved", "Đã lưu báo cáo QA"), QFileInfo(*saved.png).fileName(), KivMood::saved);
}
