#include "KivKit/UI/HUDPanel.h"

#include "Platform/X11OwnWindows.h"
#include "Platform/X11PanelState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <vector>

namespace {

Qt::WindowFlags panelFlags(int level, bool allowsKey)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!allowsKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    // A window manager keeps a focused full-screen window above every window it manages, its
    // always-on-top ones too; a panel that takes no keys stays outside its stacking, above them.
    if (level >= HUDPanel::captureLevel || (level >= HUDPanel::statusBarLevel && !allowsKey))
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

} // namespace

HUDPanel::HUDPanel(QWidget* rootView, int level, bool allowsKey, QWidget* parent)
    : QWidget(parent, panelFlags(level, false))
    , windowLevel(level)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, true);
    setAutoFillBackground(false);
    keyAllowed = allowsKey;
    applyFlags();
    move(0, 0);
    setContent(rootView);
}

void HUDPanel::applyFlags()
{
    const Qt::WindowFlags flags = panelFlags(windowLevel, keyAllowed);
    setAttribute(Qt::WA_X11DoNotAcceptFocus, !keyAllowed);
    if (QWindow* window = windowHandle()) {
        // Changing the flags of a created window through the widget would hide it; tell the
        // window system directly.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

void HUDPanel::setAllowsKey(bool allowsKey)
{
    if (keyAllowed == allowsKey)
        return;
    keyAllowed = allowsKey;
    applyFlags();
}

void HUDPanel::setContent(QWidget* view)
{
    if (contentView && contentView != view)
        contentView->deleteLater();
    contentView = view;
    if (view) {
        view->setParent(this);
        view->move(0, 0);
        view->show();
        view->installEventFilter(this);
    }
    fitToContent();
}

bool HUDPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Content smaller than the panel leaves the rest of the panel cut away.
    if (watched == contentView.data() && event->type() == QEvent::Resize && isVisible())
        requestShape();
    return QWidget::eventFilter(watched, event);
}

void HUDPanel::fitToContent()
{
    QSize size(1, 1);
    if (contentView) {
        // The content's fitting size: its size hint, within its own limits.
        QSize hint = contentView->sizeHint();
        if (!hint.isValid())
            hint = contentView->size();
        size = hint.expandedTo(contentView->minimumSize())
                   .boundedTo(contentView->maximumSize())
                   .expandedTo(QSize(1, 1));
    }
    if (contentView)
        contentView->resize(size);
    const QRect before = geometry();
    if (!sized) {
        sized = true;
        resize(size);
        return;
    }
    if (size == before.size())
        return;
    // Keep the bottom-left corner.
    const int bottom = before.y() + before.height();
    setGeometry(before.x(), bottom - size.height(), size.width(), size.height());
}

QPoint HUDPanel::bottomRightOrigin(const QRect& available, const QSize& size, int margin)
{
    return { available.x() + available.width() - size.width() - margin,
        available.y() + available.height() - size.height() - margin };
}

void HUDPanel::placeBottomRight(int margin)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    move(bottomRightOrigin(screen->availableGeometry(), size(), margin));
}

bool HUDPanel::compositorActive()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return false;
    return native->nativeResourceForScreen(QByteArrayLiteral("compositingenabled"), screen) != nullptr;
}

void HUDPanel::setVisible(bool visible)
{
    if (visible && !isVisible() && X11OwnWindows::isGrabbing()) {
        X11OwnWindows::deferShow(this);
        return;
    }
    QWidget::setVisible(visible);
    if (visible)
        X11OwnWindows::setExcludedFromCapture(windowHandle(), true);
}

void HUDPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Off the taskbar and on every desktop; the window manager forgets this when the panel hides.
    X11PanelState::apply(windowHandle());
    updateShape();
}

void HUDPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (contentView)
        contentView->resize(size());
    if (isVisible())
        requestShape();
}

void HUDPanel::requestShape()
{
    // With a compositor the shape is at most a rectangle, cheap to set: set at once, so that no
    // frame shows the panel below content that has just become shorter.
    if (compositorActive()) {
        updateShape();
        return;
    }
    // A change of content resizes the panel more than once before the next paint (the content's
    // layout, then the panel keeping its corner); the shape is worked out once for the last size.
    if (shapePending)
        return;
    shapePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            shapePending = false;
            if (isVisible())
                updateShape();
        },
        Qt::QueuedConnection);
}

void HUDPanel::updateShape()
{
    if (!contentView) {
        clearMask();
        return;
    }
    // A panel may be kept taller than its content (so that a change of content height does not
    // resize the window): the part below the content is cut away, and takes no clicks.
    const QRect shown = contentView->geometry() & rect();
    if (compositorActive()) {
        if (shown == rect())
            clearMask();
        else
            setMask(shown);
        return;
    }
    setMask(paintedShape(*contentView, shown.size()).translated(shown.topLeft()));
}

QRegion HUDPanel::paintedShape(QWidget& content, const QSize& size)
{
    // The content's own painting decides the shape. Painting its children too (a page of text)
    // costs more than the rest of a resize, and they cannot uncover what it covers: when the
    // content alone paints a card that is closed all round a band along the edges, its children
    // are taken to lie on it. Anything else, such as content that leaves its painting to a child,
    // is painted whole.
    constexpr int band = 16;
    QImage shape(size, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    content.render(&shape, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRect ring = QRect(QPoint(), size).adjusted(band, band, -band, -band);
    bool closed = ring.width() > 1 && ring.height() > 1;
    const auto covered = [&](int x, int y) { return qAlpha(shape.pixel(x, y)) >= 128; };
    for (int x = ring.left(); closed && x <= ring.right(); ++x)
        closed = covered(x, ring.top()) && covered(x, ring.bottom());
    for (int y = ring.top(); closed && y <= ring.bottom(); ++y)
        closed = covered(ring.left(), y) && covered(ring.right(), y);
    if (!closed) {
        shape.fill(Qt::transparent);
        content.render(&shape, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return coveredRegion(shape);
}

QRegion HUDPanel::coveredRegion(const QImage& image)
{
    // Alpha is read straight from 32-bit pixels; anything else is brought to that first.
    const bool direct
        = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32;
    const QImage pixels = direct ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = pixels.width();
    // Runs of covered pixels, row by row; equal rows in a row are merged into one band. The rects
    // come out in the banded order QRegion keeps, so they are handed over in one go.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> previousRuns;
    std::vector<std::pair<int, int>> runs;
    int bandTop = 0;
    const auto flushBand = [&](int bandBottom) {
        for (const auto& run : previousRuns)
            rects.emplace_back(run.first, bandTop, run.second - run.first, bandBottom - bandTop);
    };
    const uchar* previousRow = nullptr;
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* rowBytes = pixels.constScanLine(y);
        // A row equal to the one above has its runs.
        if (previousRow && std::memcmp(rowBytes, previousRow, static_cast<size_t>(width) * 4) == 0)
            continue;
        previousRow = rowBytes;
        const auto* row = reinterpret_cast<const QRgb*>(rowBytes);
        runs.clear();
        for (int x = 0; x < width;) {
            if (qAlpha(row[x]) < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && qAlpha(row[x]) >= 128)
                ++x;
            runs.emplace_back(start, x);
        }
        if (runs != previousRuns) {
            flushBand(y);
            previousRuns.swap(runs);
            bandTop = y;
        }
    }
    flushBand(pixels.height());
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}
