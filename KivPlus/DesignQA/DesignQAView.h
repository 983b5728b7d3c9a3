#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class DesignQAModel;
class EditorWindowController;
class PlusButton;
class PlusHeader;
class QACanvas;
class QShortcut;
class QStackedLayout;

// The design QA window's content: the header with its two actions, the empty state or the canvas
// over the dotted backdrop, and the side panel. Ctrl+Return puts the findings on the shot; Ctrl+V
// takes the clipboard's image while no design is chosen.
class DesignQAView : public QWidget {
    Q_OBJECT
public:
    DesignQAView(EditorWindowController& editor, std::function<void()> close, QWidget* parent = nullptr);

    DesignQAModel& model() const { return *qa; }

    // Makes the tool available to the extra-tools menu.
    static void registerTool();

private:
    void refresh();
    void chooseFile();
    void putOnShot();
    QWidget* emptyState();

    DesignQAModel* qa;
    std::function<void()> close;
    PlusHeader* header = nullptr;
    PlusButton* exportButton = nullptr;
    PlusButton* putButton = nullptr;
    QStackedLayout* area = nullptr;
    QWidget* empty = nullptr;
    QWidget* canvasBox = nullptr;
    QShortcut* pasteKey = nullptr;
};
