// The upload as the user sees it: a toast while it runs, the link on the clipboard, or why not.
#include "KivShell/Uploads/Uploader.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"

#include <QFileInfo>

// Checks the settings first, so that an unset store is told without an "Uploading…" toast. In that
// case the completion runs before this returns; otherwise it runs when the upload ends.
void Uploader::uploadAndCopyLink(const QString& file, Completion completion)
{
    const auto toast = Kiv::shared().toast;
    // The secret is known only once the keyring answered: a missing one is told the same way.
    const auto notSetUp = [] {
        const auto toast = Kiv::shared().toast;
        toast(Lang::pick(QStringLiteral("Upload is not set up"), QStringLiteral("Chưa thiết lập tải lên")),
            Lang::pick(QStringLiteral("Add your S3 store in Settings › Upload."),
                QStringLiteral("Hãy thêm kho S3 của bạn trong Cài đặt › Tải lên.")),
            KivMood::error);
        const auto showSettings = Kiv::shared().showSettings;
        showSettings(QStringLiteral("upload"));
    };
    if (!isConfigured()) {
        notSetUp();
        // The completion is empty by default, and calling an empty std::function throws.
        if (completion)
            completion(UploadResult::failure(UploadError::notConfigured()));
        return;
    }
    toast(Lang::pick(QStringLiteral("Uploading…"), QStringLiteral("Đang tải lên…")),
        QFileInfo(file).fileName(), KivMood::capturing);
    // Captures no this, so the callback does not depend on the uploader's lifetime.
    upload(file, [completion, notSetUp](UploadResult result) {
        const auto toast = Kiv::shared().toast;
        if (result.error() && result.error()->kind == UploadError::Kind::notConfigured) {
            notSetUp();
        } else if (const std::optional<QUrl> link = result.link()) {
            // The encoded form keeps the link in one piece when pasted: a space in it is written
            // as %20.
            const QString text = QString::fromUtf8(link->toEncoded());
            Clipboard::copyString(text);
            toast(Lang::pick(QStringLiteral("Uploaded"), QStringLiteral("Đã tải lên")),
                Lang::pick(QStringLiteral("Link copied: "), QStringLiteral("Đã chép liên kết: ")) + text,
                KivMood::saved);
        } else {
            // Relies on a result without a link carrying an error, which is read here unchecked.
            toast(Lang::pick(QStringLiteral("Upload failed"), QStringLiteral("Tải lên thất bại")),
                result.error()->errorDescription(), KivMood::error);
        }
        // Called last, so the clipboard already holds the link when the caller hears of success.
        if (completion)
            completion(result);
    });
}
