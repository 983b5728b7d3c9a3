#pragma once

#include <QWidget>

#include <functional>

class EditorWindowController;
class FramesModel;
class FramesRow;
class GradientSwatch;
class PlusField;
class PlusHeader;
class PlusLabel;
class PlusSegment;
class PlusSwitchRow;
class FramesPreview;

// The device-frames window's content: the header with Cancel, Save PNG and Open in editor, the
// live preview with its size, and the panel of frame settings. Esc closes, Ctrl+Return opens the
// composed image in a new editor.
class DeviceFramesView : public QWidget {
    Q_OBJECT
public:
    DeviceFramesView(EditorWindowController& editor, std::function<void()> close, QWidget* parent = nullptr);

    FramesModel& model() const { return *frames; }

    // Makes the tool available to the extra-tools menu.
    static void registerTool();

    // The layout hint under the segments.
    static QString layoutHint(bool othersOpen);

private:
    QWidget* panel();
    void refresh();
    void openInEditor();

    FramesModel* frames;
    std::function<void()> close;
    PlusHeader* header = nullptr;
    FramesPreview* preview = nullptr;
    PlusSwitchRow* autoDevice = nullptr;
    QList<FramesRow*> deviceRows;
    PlusSegment* layout = nullptr;
    PlusLabel* hint = nullptr;
    PlusSwitchRow* bleed = nullptr;
    QList<GradientSwatch*> swatches;
    PlusField* title = nullptr;
    PlusSegment* titlePlace = nullptr;
    QList<FramesRow*> sizeRows;
};
