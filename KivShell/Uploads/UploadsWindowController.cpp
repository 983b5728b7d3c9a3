/*
 * Builds the window with its model and view on the first show() and brings the same one forward on
 * later calls. The model and view are children of the frame and are destroyed with it. The guarded
 * pointers then turn null, so the next show() builds everything anew.
 */
#include "KivShell/Uploads/UploadsWindowController.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/UI/WindowFrame.h"
#include "KivShell/Uploads/Uploader.h"
#include "KivShell/Uploads/UploadsModel.h"
#include "KivShell/Uploads/UploadsView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowPresenter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace UploadsWindowControllerLocal {

QString title()
{
    return Lang::pick(QStringLiteral("Uploaded images"), QStringLiteral("Ảnh đã tải lên"));
}

} // namespace UploadsWindowControllerLocal

UploadsWindowController& UploadsWindowController::shared()
{
    // Created on first use and never deleted, so no destructor runs for it as the program exits.
    static UploadsWindowController* const controller = new UploadsWindowController(Uploader::shared());
    return *controller;
}

UploadsWindowController::UploadsWindowController(Uploader& uploader, QObject* parent)
    : QObject(parent)
    , uploader(uploader)
{
    NotificationCenter::defaultCenter().observe(KivLanguageDidChange, this, [this](const QVariant&) {
        // Before the first show() there is nothing to update; show() itself picks the language
        // current at that time.
        if (frame)
            frame->setWindowTitle(UploadsWindowControllerLocal::title());
        if (content)
            content->retranslate();
    });
}

void UploadsWindowController::show()
{
    if (!frame) {
        frame = new QWidget(nullptr, Qt::Window);
        frame->setWindowTitle(UploadsWindowControllerLocal::title());
        state = new UploadsModel(uploader, frame);
        content = new UploadsView(*state, frame);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        frame->resize(620, 460);
        WindowFrame::centre(frame);
        WindowFrame::autosave(frame, QStringLiteral("KivShellUploads"));
        frame->setMinimumSize(480, 300);
    } else if (content) {
        // Also refreshes the view, so the set-up button reflects a store configured since the last
        // show.
        content->retranslate();
    }
    WindowPresenter::present(frame);
}
