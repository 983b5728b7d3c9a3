#pragma once

#include "KivKit/UI/HUDPanel.h"
#include "KivOCR/TextGrab/ResultHUDView.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

class OCRSession;
class QKeyEvent;
struct TextGrabServices;

// The floating result panel of a text grab: sized from the result and the selection, placed
// beside the selection with its top edge kept while its content changes height, answering its
// keys (Tab, Ctrl+C, Ctrl+Return, Esc) and closing cleanly. One panel at a time. Main thread.
class ResultHUDController : public QObject {
    Q_OBJECT
public:
    static constexpr int level = 25;

    // `services`: null uses TextGrabServices::shared().
    explicit ResultHUDController(TextGrabServices* services = nullptr, QObject* parent = nullptr);
    ~ResultHUDController() override;

    // `selection`: the grabbed area in global coordinates, or none.
    void show(std::shared_ptr<OCRSession> session, const std::optional<QRectF>& selection);
    void close();
    // Builds a throw-away panel once, so that the first real one opens without delay.
    static void prewarm();

    bool isShown() const { return panelWindow != nullptr; }
    HUDPanel* panel() const { return panelWindow; }
    ResultHUDView* view() const { return rootView; }
    OCRSession* session() const { return current.get(); }
    QPointF anchorTop() const { return anchor; }

    // The key handling of the panel: true when the key was taken.
    bool handleKey(QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextGrabServices& services() const;
    void resize(QSize size);

    TextGrabServices* ownServices;
    QPointer<HUDPanel> panelWindow;
    QPointer<ResultHUDView> rootView;
    std::shared_ptr<OCRSession> current;
    QPointF anchor;
    bool resizing = false;
};
