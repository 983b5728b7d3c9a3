/*
 * Turns an upload error into the sentence shown to the user, in the interface language. The kind
 * decides first: network and keyring errors return the text they carry, and the others have a
 * fixed sentence. Only an HTTP error goes on to be judged by its status, where the server's own
 * code and message may be appended.
 */
#include "KivKit/Uploads/UploadError.h"

#include "KivKit/Language/Lang.h"

namespace UploadErrorLocal {

// The present ones of the body's Code and Message, joined with ": " (an empty element counts).
QString detail(const UploadError& error)
{
    // Code "AccessDenied" with message "No access" gives "AccessDenied: No access"; one of them
    // alone stands without the colon.
    QStringList parts;
    if (error.code)
        parts << *error.code;
    if (error.message)
        parts << *error.message;
    return parts.join(QStringLiteral(": "));
}

QString withDetail(const QString& text, const QString& detail)
{
    // The space is added only when something follows it.
    return detail.isEmpty() ? text : text + QLatin1Char(' ') + detail;
}

} // namespace UploadErrorLocal

QString UploadError::errorDescription() const
{
    using namespace UploadErrorLocal;
    switch (kind) {
    case Kind::network:
    case Kind::keyring:
        return text;
    case Kind::notConfigured:
        return Lang::pick(QStringLiteral("Upload is not set up. Add your S3 store in Settings › Upload."),
            QStringLiteral("Chưa thiết lập tải lên. Hãy thêm kho S3 của bạn trong Cài đặt › Tải lên."));
    case Kind::unreadableFile:
        return Lang::pick(
            QStringLiteral("The file could not be read."), QStringLiteral("Không đọc được file."));
    case Kind::badEndpoint:
        return Lang::pick(QStringLiteral("The endpoint address is not valid."),
            QStringLiteral("Địa chỉ endpoint không hợp lệ."));
    case Kind::otherStore:
        return Lang::pick(
            QStringLiteral("This image was uploaded to another store and was not deleted there."),
            QStringLiteral("Ảnh này được tải lên một kho khác và chưa bị xoá ở đó."));
    case Kind::http:
        break;
    }
    // Tested before the detail is built, so the server's own text is not shown for these
    // redirects.
    if (status == 301 || status == 307)
        return Lang::pick(QStringLiteral("Wrong region or endpoint for this bucket."),
            QStringLiteral("Sai region hoặc endpoint cho bucket này."));
    const QString more = detail(*this);
    if (status == 403)
        return withDetail(
            Lang::pick(QStringLiteral("Access denied (403). Check the access key, secret and bucket policy."),
                QStringLiteral("Bị từ chối (403). Kiểm tra access key, secret và quyền bucket.")),
            more);
    if (status == 404)
        return withDetail(
            Lang::pick(QStringLiteral("Bucket not found (404)."), QStringLiteral("Không thấy bucket (404).")),
            more);
    // Every remaining status ends here, 0 included. Status 500 with only the code "InternalError"
    // reads "The server answered 500. InternalError".
    const QString number = QString::number(status);
    return withDetail(Lang::pick(QStringLiteral("The server answered ") + number + QLatin1Char('.'),
                          QStringLiteral("Máy chủ trả về ") + number + QLatin1Char('.')),
        more);
}
