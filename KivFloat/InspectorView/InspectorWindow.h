#pragma once

#include <QImage>
#include <QWidget>

class InspectorView;
class ScreenInspector;

// The full-screen window over one frozen screen: the frozen image, pixel for pixel, under the
// interactive view. It stands above everything (outside the window manager) and takes the keys.
class InspectorWindow : public QWidget {
    Q_OBJECT
public:
    InspectorWindow(const QRect& geometry, const QImage& image, ScreenInspector& inspector, double topInset);

    InspectorView* overlay() const { return view; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frozen;
    InspectorView* view = nullptr;
};
