#pragma once

#include "KivEditor/EditorTool.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ChromePopover;
class ChromeSquareButton;
class EditorModel;
class IconToolButton;
class QScrollArea;
class ToolChip;

// The 56-px row under the title bar: the tools, the current tool's name, undo, redo, merge,
// beautify and the family button, with the More and family popovers.
class EditorToolRow : public QWidget {
    Q_OBJECT
public:
    explicit EditorToolRow(EditorModel& model, QWidget* parent = nullptr);

    // Re-reads the model; only what changed repaints.
    void refresh();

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
    ChromePopover* familyPopover() const { return familyPopup; }
    void toggleMore();
    void toggleFamily();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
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
    QScrollArea* strip;
    QPointer<ChromePopover> morePopup;
    QPointer<ChromePopover> familyPopup;
    // The button whose popover a press just closed, so the click of that press does not reopen it.
    QPointer<QWidget> closedByPress;
};
