#pragma once

#include "KivEditor/Annotation.h"
#include "KivEditor/EditorChrome/StylePanelLayout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class ColorPickSectionView;
class ColorSwatchGrid;
class CounterStepperRow;
class CropSection;
class EdButton;
class EdSegmented;
class EditorModel;
class KivToggle;
class QLabel;
class QScrollArea;
class SliderSection;
class StrokeStyleChooser;
class TipText;

// The side panel of an editor window, 240 units wide (300 while the beautify panel is open). It
// shows the beautify panel, or the sections that edit the style of the style tool and a tip box.
// It holds nothing of its own: every change of the model re-reads the model and updates texts,
// values and which sections show; every control writes through the model's setters.
class EditorPanel : public QWidget {
    Q_OBJECT
public:
    explicit EditorPanel(EditorModel& model, QWidget* parent = nullptr);
    ~EditorPanel() override;

    static int panelWidth(bool beautifyOpen) { return beautifyOpen ? 300 : 240; }

    void refresh();

    // --- What tests and the look read ---
    bool showsBeautify() const;
    QList<StylePanelSection> shownSections() const;
    QWidget* section(StylePanelSection section) const { return members.value(section); }
    SliderSection* slider(StylePanelSection section) const;
    KivToggle* toggle(StylePanelSection section) const;
    QLabel* titleLabel() const { return title; }
    QLabel* countLabel() const { return count; }
    TipText* tipLabel() const { return tip; }
    ColorSwatchGrid* swatches() const { return swatchGrid; }
    StrokeStyleChooser* strokeChooser() const { return strokes; }
    CounterStepperRow* startRow() const { return counterStart; }
    CounterStepperRow* stepRow() const { return counterStep; }
    EdSegmented* unitPicker() const { return units; }
    CropSection* cropSection() const { return crop; }
    ColorPickSectionView* colorPick() const { return pick; }
    EdButton* doneButton() const { return done; }

private:
    QWidget* buildStyleFace();
    QWidget* buildBeautifyFace();
    void addSlider(StylePanelSection section);
    void addToggle(StylePanelSection section);
    QWidget* buildCounter();
    QWidget* buildUnitRow();
    void refreshStyle();
    void refreshBeautify(bool show);
    void refreshCounter();
    void refreshLayerOpacity(const QList<Annotation>& selected);

    EditorModel& model;
    QWidget* styleFace = nullptr;
    QWidget* beautifyFace = nullptr;
    QScrollArea* beautifyScroll = nullptr;
    QPointer<QWidget> beautifyView;
    EdButton* done = nullptr;
    QWidget* column = nullptr;
    QHash<StylePanelSection, QWidget*> members;
    QList<StylePanelSection> shown;
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    TipText* tip = nullptr;
    ColorSwatchGrid* swatchGrid = nullptr;
    StrokeStyleChooser* strokes = nullptr;
    CounterStepperRow* counterStart = nullptr;
    CounterStepperRow* counterStep = nullptr;
    EdSegmented* units = nullptr;
    CropSection* crop = nullptr;
    ColorPickSectionView* pick = nullptr;
    // The pasted image the layer opacity slider edits, as it was at the last refresh.
    std::optional<Annotation> layerImage;
};
