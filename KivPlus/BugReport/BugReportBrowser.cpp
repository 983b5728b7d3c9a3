/*
 * Looks up the address of the page in the browser and puts it into the report. The reader, one for
 * the whole process and replaceable, runs on a background queue; its answer returns to the main
 * queue, where the model is updated or a toast tells of the failure.
 */
#include "KivPlus/BugReport/BugReportModel.h"

#include "KivKit/Language/Lang.h"
#include "KivPlus/Shared/PlusToast.h"
#include "Platform/BrowserAddress.h"
#include "Platform/MainQueue.h"

#include <QPointer>

namespace BugReportBrowserLocal {

std::optional<QString> accessibilityBus(const QStringList& preferred)
{
    return BrowserAddress().read(preferred);
}

// A function-local static, set to the default reader on first use.
BugReportModel::BrowserReader& reader()
{
    static BugReportModel::BrowserReader read = accessibilityBus;
    return read;
}

} // namespace BugReportBrowserLocal

// An empty reader brings the default back.
void BugReportModel::setBrowserReader(BrowserReader read)
{
    BugReportBrowserLocal::reader() = read ? std::move(read) : BugReportBrowserLocal::accessibilityBus;
}

void BugReportModel::readBrowserURL()
{
    // The browser the shot was taken from is asked first.
    QStringList preferred;
    for (const std::optional<QString>& name : { reportShot->context.appName, reportShot->context.bundleID }) {
        if (name && !name->isEmpty())
            preferred << *name;
    }
    // Copied here, so a later setBrowserReader() does not touch a read under way. The QPointer is
    // merely carried through the worker and tested on the main queue.
    const BrowserReader read = BugReportBrowserLocal::reader();
    const QPointer<BugReportModel> self(this);
    GlobalQueue::async([read, preferred, self] {
        const std::optional<QString> found = read ? read(preferred) : std::nullopt;
        MainQueue::async([found, self] {
            if (found && !found->isEmpty()) {
                // The window closed meanwhile: the address has nowhere to go.
                if (self) {
                    self->browserURL = found;
                    emit self->changed();
                }
                return;
            }
            // Reached for a missing and for an empty address alike; the model's browserURL keeps
            // its earlier value.
            PlusToast::show(Lang::pick(QStringLiteral("No browser URL found"),
                                QStringLiteral("Không lấy được URL trình duyệt")),
                Lang::pick(QStringLiteral("Turn on the desktop's accessibility support, then try again."),
                    QStringLiteral("Hãy bật hỗ trợ trợ năng của màn hình nền rồi thử lại.")),
                KivMood::error);
        });
    });
}
