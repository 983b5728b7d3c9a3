#pragma once

#include "KivEditor/EditorChrome/ResizeSheetState.h"
#include "KivEditor/EditorChrome/SheetParts.h"

#include <functional>

class EditorWindowController;

// The resize image sheet: shows a ResizeSheetState and hands the confirmed size in pixels to
// `apply` before it closes.
class ResizeSheetView : public SheetDialog {
    Q_OBJECT
public:
    ResizeSheetView(ResizeSheetState state, std::function<void(QSizeF)> apply, QWidget* parent);

    // Opens the sheet on the editor's window (nothing without one). Ends text editing first.
    static ResizeSheetView* present(EditorWindowController& editor);
    // Resizes the editor's image to the pixel size, clears the crop region and refits; a size
    // that cannot be allocated leaves the document as it was and says so.
    static void applyResize(EditorWindowController& editor, QSizeF pixels);

    const ResizeSheetState& state() const { return sheet; }
    UnitField* widthField() const { return widthInput; }
    UnitField* heightField() const { return heightInput; }
    const QList<PresetChip*>& percentChips() const { return percent; }
    const QList<PresetChip*>& widthChips() const { return widths; }
    SheetHeader* header() const { return head; }
    KivToggle* lockToggle() const { return lockSwitch; }

protected:
    void confirm() override;

private:
    void refresh();

    ResizeSheetState sheet;
    std::function<void(QSizeF)> applySize;
    SheetHeader* head;
    UnitField* widthInput;
    UnitField* heightInput;
    KivToggle* lockSwitch;
    QList<PresetChip*> percent;
    QList<PresetChip*> widths;
};
