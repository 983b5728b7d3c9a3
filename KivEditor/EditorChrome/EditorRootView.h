#pragma once

#include <QPointer>
#include <QWidget>

class CanvasArea;
class EditorModel;
class EditorTitleBar;
class EditorToolRow;
class KitClock;
class LangObserver;

// The whole content of an editor window: the title bar, the tool row, the canvas with its floating
// banner and readouts, and the side panel. A language change rebuilds all of it; the canvas
// object is handed over to the new chrome, so its zoom, selection and text editing stay.
class EditorRootView : public QWidget {
    Q_OBJECT
public:
    EditorRootView(
        EditorModel& model, QWidget* canvas, LangObserver& lang, KitClock& clock, QWidget* parent = nullptr);

    // Re-reads the model into every view of the chrome.
    void refresh();
    // Builds the chrome again in the current language.
    void rebuild();

    QWidget* canvas() const;
    EditorTitleBar* titleBar() const { return title; }
    EditorToolRow* toolRow() const { return tools; }
    CanvasArea* canvasArea() const { return area; }
    QWidget* panelSlot() const { return panel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(QWidget* canvas);
    void refreshReadouts();

    EditorModel& model;
    KitClock& clock;
    QWidget* chrome = nullptr;
    EditorTitleBar* title = nullptr;
    EditorToolRow* tools = nullptr;
    CanvasArea* area = nullptr;
    QWidget* panel = nullptr;
};
