/*
 * Draws an animated frame around a rectangle once a short delay has passed. show() clears whatever
 * is waiting or on screen and schedules present(), which builds the ScanFrame window, so a pending
 * task and a window never exist together. hide() ends either state. Inside the window, a looping
 * animation stores the band's position and requests a repaint, and the paint code reads that
 * position.
 */
#include "KivOCR/TextGrab/ScanIndicator.h"

#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/Theme.h"
#include "Platform/X11OwnWindows.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>

namespace ScanIndicatorLocal {

// The frame and its band; the band's top moves from just above the frame to just below it.
class ScanFrame final : public QWidget {
public:
    explicit ScanFrame(const QRectF& frame)
        : QWidget(nullptr,
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                | Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)
        , band(ScanIndicator::bandHeight(frame.height()))
    {
        // Must be set before the native window exists, because the alpha channel is chosen when it
        // is created.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_X11DoNotAcceptFocus);
        // Rounds outward to whole pixels, so a fractional edge is still covered.
        setGeometry(frame.toAlignedRect());
        auto* sweep = new QVariantAnimation(this);
        // Both ends must be doubles, since the animation interpolates between values of one type;
        // hence the cast of height(). A frame 200 high has a band of 70, which travels from -70 to
        // 200.
        sweep->setStartValue(-band);
        sweep->setEndValue(static_cast<double>(height()));
        sweep->setDuration(900);
        // -1 repeats until the animation is destroyed along with its parent window.
        sweep->setLoopCount(-1);
        sweep->setEasingCurve(QEasingCurve::InOutQuad);
        connect(sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            bandTop = value.toDouble();
            update();
        });
        sweep->start();
        // Without a compositor a see-through window is black: only the frame itself is shown.
        if (!HUDPanel::compositorActive())
            setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(2, 2, -2, -2))));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is 2 wide and centred on the path, so an inset of 1 keeps the whole stroke
        // inside the window.
        const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(area, 4, 4);
        painter.setClipPath(shape);
        QColor fill = Theme::nsLime();
        fill.setAlphaF(0.06f);
        painter.fillRect(rect(), fill);
        QLinearGradient gradient(0, bandTop, 0, bandTop + band);
        QColor clear = Theme::nsLime();
        clear.setAlphaF(0);
        QColor middle = Theme::nsLime();
        middle.setAlphaF(0.22f);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, middle);
        gradient.setColorAt(1, clear);
        painter.fillRect(QRectF(0, bandTop, width(), band), gradient);
        // The clip kept the fills inside the rounded corners; left on, it would cut away the outer
        // half of the stroke.
        painter.setClipping(false);
        painter.setPen(QPen(Theme::nsLime(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }

private:
    double band;
    double bandTop = 0;
};

} // namespace ScanIndicatorLocal

ScanIndicator& ScanIndicator::shared()
{
    // Held by pointer and not deleted at exit, so its destructor does not run after the
    // application object is gone.
    static ScanIndicator* indicator = new ScanIndicator(KitClock::system());
    return *indicator;
}

ScanIndicator::ScanIndicator(KitClock& clock)
    : clock(clock)
{ }

ScanIndicator::~ScanIndicator()
{
    hide();
}

double ScanIndicator::bandHeight(double frameHeight)
{
    // Heights of 40, 200 and 500 give bands of 24, 70 and 120.
    return std::clamp(0.35 * frameHeight, 24.0, 120.0);
}

void ScanIndicator::show(const QRectF& rect)
{
    hide();
    if (!isLargeEnough(rect))
        return;
    pending = clock.after(delaySeconds, [this, rect] { present(rect); });
}

void ScanIndicator::hide()
{
    // The pending task captures this, so it has to be cancelled before the indicator goes away;
    // the destructor relies on that.
    pending.cancel();
    pending = {};
    if (panel) {
        panel->hide();
        // Deleting the window also clears the QPointer, so a second hide() finds nothing to do.
        delete panel.data();
    }
}

void ScanIndicator::present(const QRectF& rect)
{
    pending = {};
    auto* frame = new ScanIndicatorLocal::ScanFrame(frameRect(rect));
    // Forces the native window into existence; before that windowHandle() is null. Doing it ahead
    // of show() lets the exclusion be set before the frame first appears.
    frame->winId();
    // Vantle's own grabs leave it out; other programs' screenshots see it (X11 has no per-window
    // exclusion).
    X11OwnWindows::setExcludedFromCapture(frame->windowHandle(), true);
    frame->show();
    panel = frame;
}
