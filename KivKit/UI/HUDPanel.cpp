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
#include <qpa/qplatformnativeinterface.h>

namespace {

Qt::WindowFlags panelFlags(int level, bool allowsKey)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!allowsKey)
        flags |= Qt::WindowDoesNotAcceptFocus;
    if (level >= HUDPanel::captureLevel)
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
    }
    fitToContent();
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
        updateShape();
}

void HUDPanel::updateShape()
{
    if (compositorActive() || !contentView) {
        clearMask();
        return;
    }
    // The content's own painting decides the shape.
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    contentView->render(&shape, QPoint(), QRegion(), QWidget::DrawChildren);
    setMask(coveredRegion(shape));
}

QRegion HUDPanel::coveredRegion(const QImage& image)
{
    const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
    QRegion region;
    // Runs of covered pixels, row by row; equal rows in a row are merged into one band.
    QList<QPair<int, int>> previousRuns;
    int bandTop = 0;
    const auto flushBand = [&](int bandBottom) {
        for (const auto& run : previousRuns)
            region += QRect(run.first, bandTop, run.second - run.first, bandBottom - bandTop);
    };
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* row = alpha.constScanLine(y);
        QList<QPair<int, int>> runs;
        for (int x = 0; x < alpha.width();) {
            if (row[x] < 128) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < alpha.width() && row[x] >= 128)
                ++x;
            runs.append({ start, x });
        }
        if (runs != previousRuns) {
            flushBand(y);
            previousRuns = runs;
            bandTop = y;
        }
    }
    flushBand(alpha.height());
    return region;
}
