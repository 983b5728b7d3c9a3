// The style panel and the resize sheet: one slider step with 50 annotations selected (the model's
// setter, the undo step and the panel's refresh and repaint; no canvas), and the resize sheet
// from its creation to its first paint, on a 3840 × 2160 shot at scale 2.
#include "KivEditor/EditorChrome/EditorPanel.h"
#include "KivEditor/EditorChrome/ResizeSheetView.h"
#include "KivEditor/EditorChrome/SliderSection.h"
#include "KivEditor/EditorModel.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace StylePanelBenchLocal {

EditorDocumentPtr documentWith(int count)
{
    QImage image(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 247, 249));
    QList<Annotation> annotations;
    for (int i = 0; i < count; ++i) {
        Annotation a(i % 2 ? AnnotationKind::rect : AnnotationKind::arrow);
        a.rect = QRectF(40 + (i * 70) % 3600, 40 + (i * 37) % 2000, 120, 80);
        a.points = { a.rect.topLeft(), a.rect.bottomRight() };
        annotations.append(a);
    }
    return EditorDocument::create(std::make_shared<Shot>(image, 2.0), annotations);
}

} // namespace StylePanelBenchLocal

static void BM_SliderStepWith50Selected(benchmark::State& state)
{
    EditorDocumentPtr document = StylePanelBenchLocal::documentWith(50);
    EditorModel model(document);
    model.setTool(EditorTool::select);
    QSet<QUuid> all;
    for (const Annotation& a : document->annotations())
        all.insert(a.id);
    model.setSelection(all);
    EditorPanel panel(model);
    panel.resize(240, 900);
    panel.show();
    QApplication::processEvents();
    PanelSlider* width = panel.slider(StylePanelSection::width)->slider();
    int step = 0;
    for (auto _ : state) {
        width->onChange(1 + (step++ % 16));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SliderStepWith50Selected)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

static void BM_ResizeSheetToFirstPaint(benchmark::State& state)
{
    for (auto _ : state) {
        ResizeSheetView sheet(ResizeSheetState(QSizeF(3840, 2160), 2, false), {}, nullptr);
        sheet.show();
        sheet.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(sheet.width());
    }
}
BENCHMARK(BM_ResizeSheetToFirstPaint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
