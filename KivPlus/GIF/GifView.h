#pragma once

#include <QWidget>

#include <functional>

class EditorWindowController;
class GifModel;
class PlusButton;
class PlusHeader;
class PlusLabel;
class PlusSegment;
class PlusTrack;

// The before/after GIF window's content: the header with Cancel and Save GIF, the live preview and
// the panel with the transition, hold time and before image. Esc closes; Ctrl+Return saves, and a
// successful save closes the window.
class GifView : public QWidget {
    Q_OBJECT
public:
    GifView(EditorWindowController& editor, std::function<void()> close, QWidget* parent = nullptr);

    GifModel& model() const { return *gif; }

    // Makes the tool available to the extra-tools menu and the editor's own action.
    static void registerTool();

    // "Hold · 1.2 s per side", one decimal.
    static QString holdTitle(double seconds);

private:
    void refresh();
    void save();
    void chooseFile();

    GifModel* gif;
    std::function<void()> close;
    PlusHeader* header = nullptr;
    PlusButton* saveButton = nullptr;
    PlusSegment* style = nullptr;
    PlusTrack* hold = nullptr;
    PlusLabel* beforeName = nullptr;
};
