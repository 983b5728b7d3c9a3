/*
 * Shows the screen-access explainer as a single window and takes it away once the user answers.
 * show() raises the window that exists or builds one around a PermissionExplainerView; both of
 * that view's callbacks lead to dismiss(), after which the next show() builds afresh.
 */
#include "KivCapture/PermissionExplainer.h"

#include "KivCapture/PermissionExplainerView.h"
#include "KivKit/Screen/ScreenPermission.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"

#include <QScreen>
#include <QVBoxLayout>

// Created on first use and never deleted, so its destructor does not try to delete a widget during
// static destruction, when the QApplication may be gone.
PermissionExplainer& PermissionExplainer::shared()
{
    static PermissionExplainer* explainer
        = new PermissionExplainer(&ScreenPermission::openScreenCaptureSettings);
    return *explainer;
}

PermissionExplainer::PermissionExplainer(std::function<void()> openSettings, QObject* parent)
    : QObject(parent)
    , openSettings(std::move(openSettings))
{ }

PermissionExplainer::~PermissionExplainer()
{
    delete explainerWindow.data();
}

void PermissionExplainer::show()
{
    if (explainerWindow) {
        explainerWindow->show();
        explainerWindow->raise();
        explainerWindow->activateWindow();
        return;
    }
    // A closed window is kept (its close button only hides it); the buttons drop it, so the next
    // explainer is built with the appearance chosen by then.
    auto* window = new QWidget(
        nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(QString());
    window->setObjectName(QStringLiteral("KivPermissionExplainer"));
    Appearance::setScheme(window, nsAppearance(AppSettings::shared().editorAppearance()));

    // The window has no parent and the view keeps these callbacks, so they check that the
    // explainer still exists before using it.
    QPointer<PermissionExplainer> self(this);
    auto* view = new PermissionExplainerView(
        [self] {
            if (!self)
                return;
            if (self->openSettings)
                self->openSettings();
            self->dismiss();
        },
        [self] {
            if (self)
                self->dismiss();
        },
        window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    const int width = PermissionExplainerView::width;
    // The text wraps, so the height depends on the width: ask the layout for the height at the
    // fixed width, and fall back to its size hint.
    window->setFixedSize(width,
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height());
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());

    window->setFocusProxy(view);
    explainerWindow = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void PermissionExplainer::dismiss()
{
    if (!explainerWindow)
        return;
    QWidget* window = explainerWindow.data();
    // Cleared before the deletion happens, so a show() in between builds a new window instead of
    // reviving the dying one.
    explainerWindow.clear();
    window->hide();
    // Deferred because dismiss() runs inside a click handler of a button in this very window.
    window->deleteLater();
}
