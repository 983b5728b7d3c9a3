#pragma once

#include "KivFloat/PixelBuffer.h"

#include <QImage>
#include <QWidget>

#include <optional>

class InspectorView;
class ScreenInspector;

// The full-screen window over one frozen screen: the frozen image, pixel for pixel, under the
// interactive view. It stands above everything (outside the window manager) and takes the keys.
// A window outlives its session hidden, so that the next session over a screen of the same frame
// finds its native window and its screen-sized paint buffer ready.
class InspectorWindow : public QWidget {
    Q_OBJECT
public:
    explicit InspectorWindow(const QRect& geometry);
    InspectorWindow(const QRect& geometry, const QImage& image, ScreenInspector& inspector, double topInset);

    // Null until present() and while the window waits between sessions.
    InspectorView* overlay() const { return view; }

    // The frozen image the window shows from now on (shared, never copied).
    void setFrozen(const QImage& image);
    // A fresh view over the frozen image for a new session; `buffer` is the image's pixel copy.
    void present(std::optional<PixelBuffer> buffer, ScreenInspector& inspector, double topInset);
    // Hides the window and lets go of the session's image and view; the view goes once the
    // event that ended the session returns.
    void retire();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frozen;
    // Image pixels per window point, when the screen's scale differs from the image's.
    double ratio = 1;
    InspectorView* view = nullptr;
};
