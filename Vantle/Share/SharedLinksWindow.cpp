/*
 * Owns the single window around the list of shared links. The first show builds the frame and its
 * content and subscribes to language changes; later calls refresh the content and present the same
 * frame again.
 */
#include "Vantle/Share/SharedLinksWindow.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/UI/WindowFrame.h"
#include "Platform/NotificationCenter.h"
#include "Platform/WindowPresenter.h"
#include "Vantle/Share/ShareService.h"
#include "Vantle/Share/ShareStore.h"
#include "Vantle/Share/SharedLinksView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

SharedLinksWindow& SharedLinksWindow::shared()
{
    static SharedLinksWindow* const instance = new SharedLinksWindow;
    return *instance;
}

void SharedLinksWindow::show()
{
    // The pointer clears itself if the frame is destroyed, in which case the next show builds a
    // new one.
    if (!frame) {
        frame = new QWidget(nullptr, Qt::Window);
        frame->setAttribute(Qt::WA_DeleteOnClose, false);
        frame->setWindowTitle(Lang::pick(QStringLiteral("Shared Links"), QStringLiteral("Link đã chia sẻ")));
        content = new SharedLinksView(ShareStore::shared(), ShareService::shared(), frame);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        frame->resize(620, 440);
        frame->setMinimumSize(480, 300);
        // Comes after the resize, since a centred position depends on the size.
        WindowFrame::centre(frame);
        WindowFrame::autosave(frame, QStringLiteral("KivSharedLinks"));
        NotificationCenter::defaultCenter().observe(KivLanguageDidChange, frame, [this](const QVariant&) {
            if (content)
                content->rebuild();
        });
    } else if (content) {
        // Whether a link has expired is worked out when its row is built, so a window that was
        // hidden for a while needs fresh rows.
        content->rebuild();
    }
    WindowPresenter::present(frame);
}
