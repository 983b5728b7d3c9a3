/*
 * Opens, places, drives and closes the floating panel of one grab. Showing a session closes the
 * earlier panel, sizes and places a new one, then installs an application-wide event filter and an
 * Escape handler, which closing takes away again. Key presses reach handleKey through the filter,
 * and size changes of the view reach resize, which works from the position kept in anchor. The
 * session in current is held until the panel closes.
 */
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/TranslationRules.h"
#include "Platform/Translator.h"

#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Screen/ScreenGrabber.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/ResultHUDView.h"
#include "KivOCR/TextGrab/ResultPanelGeometry.h"
#include "KivOCR/TextGrab/TextGrabServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTextEdit>
#include <QtMath>

#include <algorithm>

namespace ResultHUDControllerLocal {

// Falls back to the primary screen, and with no screen at all to a fixed 1440 by 900 area, so that
// sizing and placing have a rectangle to work with.
QRectF visibleUnderMouse()
{
    QScreen* screen = ScreenGrabber::screenUnderMouse();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
}

// A null widget fails each cast, so having no focus counts as not editable.
bool isEditable(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return false;
}

bool hasSelection(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->hasSelectedText();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->textCursor().hasSelection();
    return false;
}

} // namespace ResultHUDControllerLocal

ResultHUDController::ResultHUDController(TextGrabServices* services, QObject* parent)
    : QObject(parent)
    , ownServices(services)
{ }

ResultHUDController::~ResultHUDController()
{
    close();
}

TextGrabServices& ResultHUDController::services() const
{
    return ownServices ? *ownServices : TextGrabServices::shared();
}

void ResultHUDController::show(std::shared_ptr<OCRSession> session, const std::optional<QRectF>& selection)
{
    // Closing first keeps one panel at a time and pairs the Escape handler pushed below with its
    // own pop.
    close();
    current = std::move(session);
    const ResultPanelGeometry::PanelSize size = ResultPanelGeometry::panelSize(
        current->preview.main, selection, ResultHUDControllerLocal::visibleUnderMouse());
    ResultHUDView::Setup setup;
    setup.width = size.width;
    setup.textMaxHeight = size.textMaxHeight;
    setup.sandboxed = services().isSandboxed && services().isSandboxed();
    QPointer<ResultHUDController> self(this);
    auto* view = new ResultHUDView(current.get(), setup, [self] {
        // After the click handler has returned: closing deletes the button being clicked.
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    self->close();
            },
            Qt::QueuedConnection);
    });
    rootView = view;
    auto* hud = new HUDPanel(view, level, true);
    Appearance::setScheme(hud, nsAppearance(AppSettings::shared().editorAppearance()));
    panelWindow = hud;
    // The panel must have its real size before it is placed, because place works from that size.
    view->adjustSize();
    hud->resize(view->size());

    QList<ResultPanelGeometry::Screen> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append({ QRectF(screen->geometry()), QRectF(screen->availableGeometry()) });
    anchor = ResultPanelGeometry::place(
        selection, QSizeF(hud->size()), screens, ResultHUDControllerLocal::visibleUnderMouse());
    hud->move(anchor.toPoint());
    // Connected after the anchor is set, so that size changes during construction cannot reach
    // resize with an old anchor.
    connect(view, &ResultHUDView::sizeChanged, this, &ResultHUDController::resize);

    // Fully transparent before it is shown, so the fade does not start with a flash.
    hud->setWindowOpacity(0.0);
    hud->show();
    // The selection overlay had the keyboard a moment ago, and the window manager has since given
    // it back to the window below: the panel takes it, so that Tab and Ctrl+C reach it. A paste
    // goes back to the window noted when the grab started.
    hud->raise();
    hud->activateWindow();
    auto* fade = new QPropertyAnimation(hud, "windowOpacity", hud);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);

    qApp->installEventFilter(this);
    HotkeyCenter::shared().pushEscape(this, [self] {
        if (self)
            self->close();
    });
}

void ResultHUDController::close()
{
    // A repeated call ends here, as the first one clears both the panel and the session.
    if (!panelWindow && !current)
        return;
    qApp->removeEventFilter(this);
    HotkeyCenter::shared().popEscape(this);
    if (panelWindow) {
        HUDPanel* hud = panelWindow;
        // Cleared before hiding, so that a size change caused by it finds no panel in resize.
        panelWindow = nullptr;
        hud->hide();
        // Deletion waits for the event loop, because close can run from eventFilter while a key is
        // still being delivered to a widget of this panel.
        hud->deleteLater();
    }
    rootView = nullptr;
    current.reset();
    // The view last chosen with Tab, remembered without a write while the panel was open.
    AppSettings::shared().writeDeferred();
}

void ResultHUDController::resize(QSize size)
{
    if (!panelWindow || size.width() <= 0 || size.height() <= 0)
        return;
    std::optional<QRectF> visible;
    if (QScreen* screen = panelWindow->screen() ? panelWindow->screen() : QGuiApplication::primaryScreen())
        visible = QRectF(screen->availableGeometry());
    const double top = ResultPanelGeometry::resizedTop(anchor.y(), size.height(), visible);
    // Tab changes the content's height every time. Resizing the window each time costs a new
    // backing store, a full repaint and several round trips to the X server, and the compositor
    // redraws it whole; so the window keeps the tallest height it had while the panel is open,
    // within the screen, and the panel cuts it to its content.
    int height = std::max(size.height(), panelWindow->height());
    // The room below the top edge limits the kept height, but never below the content. With
    // content 300 high, a window 400 high and 350 pixels of room, the result is min(400, max(300,
    // 350)) = 350.
    if (visible)
        height = std::min(height, std::max(size.height(), qFloor(visible->bottom() - top)));
    const QRect geometry(QPoint(qRound(anchor.x()), qRound(top)), QSize(size.width(), height));
    if (panelWindow->geometry() != geometry) {
        // Tells eventFilter that a Move event sent during setGeometry is not a drag by the user.
        resizing = true;
        panelWindow->setGeometry(geometry);
        resizing = false;
    }
    anchor = QPointF(anchor.x(), top);
}

// Steps back while an editable field has the focus, so that typing, Tab and Ctrl+C keep their
// usual meaning there. Returning true makes the event filter swallow the key.
bool ResultHUDController::handleKey(QKeyEvent* event)
{
    if (!current)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    if (ResultHUDControllerLocal::isEditable(focus))
        return false;
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_C:
        // Text selected in the focused widget leaves Ctrl+C to that widget; without a selection
        // the session copies its result.
        if (!control || ResultHUDControllerLocal::hasSelection(focus))
            return false;
        current->copy(false);
        current->showFlash(Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã chép")));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (!control || (services().isSandboxed && services().isSandboxed()))
            return false;
        // The copy must come before close, which drops the session. The paste comes last, when the
        // panel is hidden and no longer in front of the target window.
        current->copy(false);
        TextGrabServices& grab = services();
        close();
        OCRSession::pasteIntoFrontApp(grab);
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab arrives as Backtab and also goes forward. Taking the key keeps Qt from moving
        // the focus.
        current->nextMode();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

bool ResultHUDController::eventFilter(QObject* watched, QEvent* event)
{
    if (!panelWindow)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only what happens in the panel's own window (or in no window) is looked at.
    const bool inPanel = !widget || widget->window() == panelWindow;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Qt delivers a key press to the window object before the focused widget, and the
        // application filter sees both. Waiting for the widget keeps one press from being handled
        // twice.
        if (inPanel && widget)
            return handleKey(static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
        // Makes the panel active so that its keys work; the click itself still goes on to the
        // widget below the mouse.
        if (widget && widget->window() == panelWindow && !panelWindow->isActiveWindow())
            panelWindow->activateWindow();
        return false;
    case QEvent::Move:
        // The user dragged the panel: later size changes keep its new top edge.
        if (watched == panelWindow.data() && !resizing)
            anchor = panelWindow->pos();
        return false;
    default:
        return false;
    }
}

// Fills a session by hand with one recognised line on an 8 by 8 image, composes its text as a grab
// would, and lays out a panel that is never shown. The user's settings are read but not written.
void ResultHUDController::prewarm()
{
    QImage sample(8, 8, QImage::Format_ARGB32);
    if (sample.isNull())
        return;
    sample.fill(Qt::white);
    OCRSession session;
    RecognizedLine line;
    line.text = QStringLiteral("Vantle");
    line.rect = QRectF(0, 0, 8, 8);
    line.confidence = 1;
    session.regions = { { line } };
    session.images = { sample };
    const AppSettings& settings = AppSettings::shared();
    session.joinLines = settings.ocrJoinLines();
    session.keepLayout = settings.ocrKeepLayout();
    session.fixVietnamese = settings.ocrFixVietnamese();
    session.tableFormat = settings.tableFormat();
    // The view builds a pane only when its mode is shown, so the remembered mode decides which
    // pane is built here.
    session.mode = TranslationRules::openingMode(settings.ocrLastMode(), Translator::shared().isAvailable());
    session.targetLanguage = QStringLiteral("en");
    const OCRSession::Composed composed
        = OCRSession::composeText(session.regions, OCRSession::tableForRegions(session.regions), {},
            session.joinLines, session.keepLayout, session.fixVietnamese);
    session.text = composed.text;
    session.preview = composed.preview;
    ResultHUDView::Setup setup;
    setup.width = 600;
    setup.textMaxHeight = 420;
    // Declared after the session, so it is destroyed first and its view never outlives the session
    // it points to.
    HUDPanel panel(new ResultHUDView(&session, setup, {}), level, true);
    panel.adjustSize();
    // Nothing shows this panel, so the layout pass has to be run by hand.
    if (panel.content())
        panel.content()->layout()->activate();
}
