#pragma once

#include "KivEditor/EditorChrome/ExpandSheetState.h"
#include "KivEditor/EditorChrome/SheetParts.h"

#include <array>
#include <functional>

class EditorWindowController;

// The expand canvas sheet: shows an ExpandSheetState and hands the confirmed margins in pixels
// (top, left, bottom, right) to `apply` before it closes.
class ExpandSheetView : public SheetDialog {
    Q_OBJECT
public:
    ExpandSheetView(
        ExpandSheetState state, std::function<void(ExpandSheetState::Margins)> apply, QWidget* parent);

    // Opens the sheet on the editor's window (nothing without one). Ends text editing first.
    static ExpandSheetView* present(EditorWindowController& editor);
    // Adds the margins, clears the crop region and refits; a canvas that cannot be allocated
    // leaves the document as it was and says so.
    static void applyExpand(EditorWindowController& editor, const ExpandSheetState::Margins& margins);

    const ExpandSheetState& state() const { return sheet; }
    UnitField* field(ExpandSheetState::Side side) const { return fields[side]; }
    const QList<PresetChip*>& marginChips() const { return chips; }
    SheetHeader* header() const { return head; }
    KivToggle* sameToggle() const { return sameSwitch; }

protected:
    void confirm() override;

private:
    void refresh();

    ExpandSheetState sheet;
    std::function<void(ExpandSheetState::Margins)> applyMargins;
    SheetHeader* head;
    std::array<UnitField*, 4> fields {};
    KivToggle* sameSwitch;
    QList<PresetChip*> chips;
};
