/*
 * Owns Home's window and its model and decides when they are built, shown, refreshed and hidden.
 * The window is built on the first show() and survives closing, so later calls reuse it. Ways of
 * closing meet in closeEvent(), which calls windowWillClose() to end shortcut recording and clear
 * the search. Shortcut editing reaches the view as a set of hooks, either given by the caller or
 * backed by a ShortcutRecorder. Notifications keep the model and the colour scheme current, with
 * the history lists reloaded only while the window is visible.
 */
#include "HomeWindowController.h"

#include "KivKit/Notifications.h"
#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeView.h"
#include "KivShell/MenuRows/StatusMenuController.h"
#include "KivShell/Onboarding/WelcomeWindowController.h"
#include "KivShell/Settings/ShortcutRecorder.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowPresenter.h"
#include "Platform/X11OwnWindows.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace HomeWindowLocal {

// Escape closes Home; closing only hides it. Images and editor documents dropped on it open as
// they would from the tray icon, which takes no drops on these desktops.
class HomeWindow : public QWidget {
public:
    HomeWindow() { setAcceptDrops(true); }
    std::function<void()> willClose;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // The drop action chosen by the status menu is set explicitly and then accepted, since
        // acceptProposedAction() would put the proposed one back in its place.
        const Qt::DropAction action = StatusMenuController::draggingEntered(*event->mimeData());
        if (action == Qt::IgnoreAction)
            return event->ignore();
        event->setDropAction(action);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (StatusMenuController::shared().performDragOperation(*event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a bare Escape closes. The key gets this far only when the focused widget has not
        // accepted it.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        // Runs before the window is hidden, whether the close came from the title bar, Escape or
        // the controller.
        if (willClose)
            willClose();
        QWidget::closeEvent(event);
    }
};

} // namespace HomeWindowLocal

HomeWindowController& HomeWindowController::shared()
{
    // The static is a pointer, so no destructor runs at exit, when the QApplication may already be
    // gone.
    static HomeWindowController* const controller = [] {
        Options options;
        // Home's "Allow…" leads to onboarding's screen-access step.
        options.showPermissionHelp = [] { WelcomeWindowController::shared().show(1); };
        return new HomeWindowController(std::move(options));
    }();
    return *controller;
}

HomeWindowController::HomeWindowController()
    : HomeWindowController(Options {})
{ }

// An injected model is taken over, but an injected clock is only pointed to and must outlive the
// controller.
HomeWindowController::HomeWindowController(Options options, QObject* parent)
    : QObject(parent)
    , homeModel(options.model ? std::move(options.model) : std::make_unique<HomeModel>())
    , clockOverride(options.clock)
    , editing(std::move(options.editing))
    , permissionHelp(std::move(options.showPermissionHelp))
{
    // start alone decides. A set of hooks without it is overwritten completely, even if its other
    // members were filled.
    if (!editing.start)
        useRecorder(options.hotkeys);
}

void HomeWindowController::useRecorder(HotkeyCenter* hotkeys)
{
    // Being a child of the controller, the recorder lives as long as it does, which is what makes
    // the plain pointer captured in the hooks below valid.
    recorder = new ShortcutRecorder(hotkeys, this);
    editing.recording = [recorder = recorder] { return recorder->recording(); };
    editing.message = [recorder = recorder]() -> std::optional<HomeShortcutEditing::Message> {
        const std::optional<ShortcutRecorder::Message>& message = recorder->message();
        if (!message)
            return std::nullopt;
        return HomeShortcutEditing::Message { message->action, message->text, message->isWarning };
    };
    editing.start = [recorder = recorder](HotkeyAction action) { recorder->start(action); };
    editing.stop = [recorder = recorder] { recorder->stop(); };
    editing.clearMessage = [recorder = recorder] { recorder->clearMessage(); };
    // A press taken, refused or cancelled changes the key parts and the hint under them.
    const auto refresh = [this] {
        if (homeView)
            homeView->refresh();
    };
    connect(recorder, &ShortcutRecorder::changed, this, refresh);
    connect(recorder, &ShortcutRecorder::revisionChanged, this, refresh);
}

HomeWindowController::~HomeWindowController()
{
    // The window has no parent and must go first: its view refers to homeModel and the recorder,
    // which are destroyed only after this body has run.
    delete homeWindow.data();
}

KitClock& HomeWindowController::clock() const
{
    return clockOverride ? *clockOverride : KitClock::system();
}

void HomeWindowController::setShortcutEditing(HomeShortcutEditing shortcutEditing)
{
    editing = std::move(shortcutEditing);
    if (homeWindow) {
        // The view holds its own copy: build it again with the new hooks.
        const QPoint position = homeWindow->pos();
        // Visibility, like the position, has to be read before the old window is deleted.
        const bool visible = homeWindow->isVisible();
        delete homeWindow.data();
        homeView = nullptr;
        build();
        // build() centres the new window, so the old position is put back afterwards. The model is
        // kept, and with it the tab and the loaded lists.
        homeWindow->move(position);
        if (visible)
            homeWindow->show();
    }
}

// Expects that no window exists: it overwrites homeWindow without deleting an earlier one. The new
// window is left hidden for the caller to show.
void HomeWindowController::build()
{
    auto* window = new HomeWindowLocal::HomeWindow;
    window->setWindowTitle(QStringLiteral("Vantle"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    HomeView::Actions actions;
    // The hooks hold a guarded pointer, so one called after the controller is gone does nothing.
    QPointer<HomeWindowController> self(this);
    actions.close = [self] {
        if (self)
            self->close();
    };
    actions.closeThenRun = [self](std::function<void()> action) {
        if (self)
            self->closeThenRun(std::move(action));
    };
    actions.showPermissionHelp = permissionHelp;
    // The view receives copies of the hooks, which is why setShortcutEditing() has to build it
    // again.
    homeView = new HomeView(*homeModel, editing, actions, AppSettings::shared(), window);
    layout->addWidget(homeView);
    // The content is fixed; the window adds the menu bar the shell puts into every titled window.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Centring needs the final size, so the layout is activated and the window adjusted first.
    layout->activate();
    window->adjustSize();
    WindowFrame::centre(window);
    window->willClose = [self] {
        if (self)
            self->windowWillClose();
    };
    homeWindow = window;
    // Asking for the id creates the native window. Before that windowHandle() is null and the next
    // line would have nothing to mark.
    window->winId();
    X11OwnWindows::setExcludedFromCapture(window->windowHandle(), true);
    applyAppearance();

    NotificationCenter& center = NotificationCenter::defaultCenter();
    // A change that arrives while Home is hidden is skipped here and picked up by the reload in
    // show(). The text history below works the same way.
    center.observe(KivShellHistoryDidChange, window, [self](const QVariant&) {
        if (self && self->isVisible())
            self->homeModel->reloadShots();
    });
    center.observe(KivOCRHistoryDidChange, window, [self](const QVariant&) {
        if (self && self->isVisible())
            self->homeModel->reloadTexts();
    });
    center.observe(KivHotkeysDidChange, window, [self](const QVariant&) {
        if (self)
            self->homeModel->refreshState();
    });
    // Setting the scheme repaints the window and rebuilds whatever follows it: only for its own key.
    center.observe(KivSettingsDidChange, window, [self](const QVariant& key) {
        // An empty key means that everything may have changed, so the scheme is applied then too.
        const QString changed = key.toString();
        if (self && (changed.isEmpty() || changed == AppSettings::Keys::editorAppearance))
            self->applyAppearance();
    });
}

void HomeWindowController::applyAppearance()
{
    if (homeWindow)
        Appearance::setScheme(homeWindow, nsAppearance(AppSettings::shared().editorAppearance()));
}

void HomeWindowController::show(std::optional<QString> tab)
{
    if (!homeWindow)
        build();
    if (tab) {
        // An unknown tab name leaves the current tab selected, and the window is still shown.
        if (const std::optional<HomeModel::Tab> chosen = HomeModel::tabFromRaw(*tab))
            homeModel->setTab(*chosen);
    }
    // State, tab and tip are settled before the window is presented, so it does not appear with
    // the old ones and then switch.
    homeModel->refreshState();
    homeModel->pickTip();
    WindowPresenter::present(homeWindow);
    QPointer<HomeWindowController> self(this);
    // The zero delay puts the history reloads behind the presentation of the window. The
    // controller may be gone by the time they run, hence the guard.
    clock().after(0, [self] {
        if (!self)
            return;
        self->homeModel->reloadShots();
        self->homeModel->reloadTexts();
    });
}

bool HomeWindowController::isVisible() const
{
    return homeWindow && homeWindow->isVisible();
}

void HomeWindowController::close()
{
    if (homeWindow)
        homeWindow->close();
}

void HomeWindowController::windowWillClose()
{
    // Hooks set through setShortcutEditing() may be only partly filled, so each is checked.
    // Stopping here keeps a recording from going on behind a hidden window.
    if (editing.stop)
        editing.stop();
    if (editing.clearMessage)
        editing.clearMessage();
    // The search text would otherwise survive with the model and filter the list at the next
    // show().
    homeModel->setQuery(QString());
}

void HomeWindowController::closeThenRun(std::function<void()> action)
{
    if (homeWindow) {
        // Hiding takes the window off the screen first. Qt sends a close event to a hidden window
        // as well, so the close() that follows still triggers windowWillClose().
        homeWindow->hide();
        homeWindow->close();
    }
    // The wait gives the window time to disappear before, say, a capture begins. It applies even
    // if no window was open, and the action runs whether or not the controller still exists.
    if (action)
        clock().after(closeDelaySeconds, std::move(action));
}

void HomeWindowController::prewarm()
{
    HomeModel::Sources sources;
    // Declared before the view, and so destroyed after it, because the view keeps a reference to
    // it.
    HomeModel model(sources);
    HomeView view(model, {}, {}, AppSettings::shared());
    view.resize(HomeView::fixedWidth, HomeView::fixedHeight);
    view.ensurePolished();
    if (QLayout* layout = view.layout())
        layout->activate();
    // Grabbing a single pixel makes Qt lay out and paint the view without showing it, so that
    // first-time work is done before the real window opens.
    view.grab(QRect(0, 0, 1, 1));
}
