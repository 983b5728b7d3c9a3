#pragma once

#include "KivEditor/EditorChrome/ChromePopover.h"
#include "KivEditor/EditorChrome/ChromeSquareButton.h"
#include "KivEditor/EditorTool.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class EditorModel;
class IconToolButton;
class QHBoxLayout;
class ToolChip;

// The 56-px row under the title bar: the tools, the current tool's name, undo, redo, merge,
// beautify and the family button, with the More and family popovers. In a narrow window the name
// gives way first, then the last tools move into the More popover, so every tool stays one click
// away.
class EditorToolRow : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolRow(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the model; only what changed repaints.
    void refresh();

    // How a tool button looks (in the strip and in the More popover).
    static ChromeSquareButton::Look toolLook();
    // The strip's 21 slots: a tool, or none for a group separator.
    static const std::array<std::optional<EditorTool>, 21>& toolSlots();

    ChromeSquareButton* toolButton(EditorTool tool) const;
    ChromeSquareButton* moreButton() const { return more; }
    ChromeSquareButton* familyButton() const { return family; }
    IconToolButton* undoButton() const { return undo; }
    IconToolButton* redoButton() const { return redo; }
    IconToolButton* mergeButton() const { return merge; }
    IconToolButton* beautifyButton() const { return beautify; }
    ToolChip* chip() const { return toolChip; }
    ChromePopover* morePopover() const { return morePopup; }
    // The tools that do not fit the row now and sit at the top of the More popover, in row order.
    QList<EditorTool> overflowTools() const { return overflow; }
    ChromePopover* familyPopover() const { return familyPopup; }
    void toggleMore();
    void toggleFamily();

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows as many tools as the width holds (the name only while everything fits) and moves the
    // rest into the More popover.
    void fitTools();

    // Opens a popover, or closes it when it is open (or was closed by the press of this click).
    void toggle(QPointer<ChromePopover>& popover, ChromeSquareButton* button, bool more);

    EditorModel& model;
    QList<std::pair<EditorTool, ChromeSquareButton*>> tools;
    ChromeSquareButton* more;
    ChromeSquareButton* family;
    ToolChip* toolChip;
    IconToolButton* undo;
    IconToolButton* redo;
    IconToolButton* merge;
    IconToolButton* beautify;
    QWidget* strip;
    // The strip's slots in order (tool buttons and separators), then the More button.
    QList<QWidget*> slotWidgets;
    QHBoxLayout* actionsBox;
    QList<EditorTool> overflow;
    QPointer<ChromePopover> morePopup;
    QPointer<ChromePopover> familyPopup;
    // The button whose popover a press just closed, so the click of that press does not reopen it.
    QPointer<QWidget> closedByPress;
};
