/*
 * Builds the stack of widgets that fills an overlay window and keeps it laid out as the window,
 * the chrome or the language changes. The frozen image, pills and hints live as long as the root,
 * while the session's view is swapped by insertView and dropped by recycle. Changes in the chrome
 * model or language, and resizes, all end in relayout.
 */
#include "KivCapture/OverlayView/OverlayRoot.h"

#include "KivCapture/ChromeModel.h"
#include "KivCapture/OverlayView/CaptureFirstHintView.h"
#include "KivCapture/OverlayView/FrozenImageView.h"
#include "KivCapture/OverlayView/KeyHintBar.h"
#include "KivCapture/OverlayView/ModePillsView.h"
#include "KivCapture/OverlayView/OverlayView.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"

#include <QScreen>

#include <cmath>

OverlayRoot::OverlayRoot(const std::optional<QImage>& image, OverlayView* overlayView, ChromeModel& chrome,
    QScreen* screen, const QRect& content, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    setMouseTracking(true);
    setGeometry(content);
    // The height reserved at the screen's top, relative to that screen: available top 1105 on a
    // screen starting at 1080 gives 25. It stays 0 without a screen.
    if (screen)
        menuBar = std::max(0, screen->availableGeometry().top() - screen->geometry().top());
    frozen = new FrozenImageView(this);
    frozen->setGeometry(rect());
    frozen->setImage(image);
    pills = new ModePillsView(chrome, this);
    firstHint = new CaptureFirstHintView(chrome, this);
    hints = new KeyHintBar(chrome, this);
    // The pills must exist by now, because insertView stacks the view under them.
    insertView(overlayView);
    applyHintSetting();
    connect(&chrome, &ChromeModel::changed, this, &OverlayRoot::relayout);
    connect(&Lang::shared(), &Lang::currentChanged, this, &OverlayRoot::relayout);
    // This observer is a plain callback that Qt does not disconnect when the root dies, so it
    // checks a weak pointer first.
    QPointer<OverlayRoot> weak(this);
    chrome.layoutObservers.push_back([weak] {
        if (weak)
            weak->relayout();
    });
    relayout();
}

void OverlayRoot::insertView(OverlayView* overlayView)
{
    if (view && view != overlayView) {
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    view = overlayView;
    if (!overlayView)
        return;
    overlayView->setParent(this);
    overlayView->setGeometry(rect());
    overlayView->stackUnder(pills);
    // setParent hides a widget, so it has to be shown again.
    overlayView->show();
}

void OverlayRoot::recycle()
{
    if (view) {
        if (view->hasFocus())
            view->clearFocus();
        view->releaseKeyboard();
        view->hide();
        view->setParent(nullptr);
        // Deletion waits for the event loop, so a handler of the view that is still running can
        // finish.
        view->deleteLater();
    }
    view = nullptr;
    frozen->setImage(std::nullopt);
}

void OverlayRoot::applyHintSetting()
{
    hints->setVisible(AppSettings::shared().showKeyHints());
}

void OverlayRoot::relayout()
{
    const auto centred = [this](QWidget* widget, double y) {
        const QSize size = widget->sizeHint();
        const int x = static_cast<int>(std::round((width() - size.width()) * 0.5));
        widget->setGeometry(x, static_cast<int>(std::round(y)), size.width(), size.height());
    };
    centred(pills, menuBar + 16);
    // QRect::bottom() is top + height - 1, hence the + 1 before the gap of 8: pills at 41 with
    // height 30 end at 70, and the hint starts at 79.
    centred(firstHint, pills->geometry().bottom() + 1 + 8);
    centred(hints, height() - 36 - hints->sizeHint().height());
}

void OverlayRoot::resizeEvent(QResizeEvent*)
{
    frozen->setGeometry(rect());
    // The view is absent between sessions.
    if (view)
        view->setGeometry(rect());
    relayout();
}
