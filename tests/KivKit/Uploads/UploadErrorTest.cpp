// The texts of upload failures in both languages.
#include "KivKit/Uploads/UploadError.h"
#include "KivKit/Language/Lang.h"
#include "Platform/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UploadErrorTestLocal {

// Holds one ready-made error per case and asks it for its text twice, once under each language.
// The second answer must follow the switch although the error was built before it, so a text fixed
// at construction would fail. The transport text is the exception: it comes back word for word in
// both languages.
TEST(UploadErrorTest, TextTable)
{
    struct Case {
        const char* name;
        UploadError error;
        QString english;
        QString vietnamese;
    };
    // Serves as both code and message of the 301 case, so that a detail leaking into that text
    // would show up as a mismatch.
    const QString body = QStringLiteral("AccessDenied");
    // An HTTP text is a sentence chosen by status, followed for 403, 404 and 500 by the detail
    // that came along. Code and message are joined by a colon; without a code the message stands
    // alone, as in "(404). No bucket". An empty code still counts as present: QString() with "m"
    // gives "500. : m".
    const QList<Case> cases {
        { "transport", UploadError::network(QStringLiteral("Connection refused")),
            QStringLiteral("Connection refused"), QStringLiteral("Connection refused") },
        { "403 with code and message",
            UploadError::http(403, QStringLiteral("AccessDenied"), QStringLiteral("Access Denied")),
            QStringLiteral("Access denied (403). Check the access key, secret and bucket policy. "
                           "AccessDenied: Access Denied"),
            QStringLiteral("Bị từ chối (403). Kiểm tra access key, secret và quyền bucket. "
                           "AccessDenied: Access Denied") },
        { "403 bare", UploadError::http(403, std::nullopt, std::nullopt),
            QStringLiteral("Access denied (403). Check the access key, secret and bucket policy."),
            QStringLiteral("Bị từ chối (403). Kiểm tra access key, secret và quyền bucket.") },
        { "301 hides detail", UploadError::http(301, body, body),
            QStringLiteral("Wrong region or endpoint for this bucket."),
            QStringLiteral("Sai region hoặc endpoint cho bucket này.") },
        { "307", UploadError::http(307, std::nullopt, std::nullopt),
            QStringLiteral("Wrong region or endpoint for this bucket."),
            QStringLiteral("Sai region hoặc endpoint cho bucket này.") },
        { "404 with message", UploadError::http(404, std::nullopt, QStringLiteral("No bucket")),
            QStringLiteral("Bucket not found (404). No bucket"),
            QStringLiteral("Không thấy bucket (404). No bucket") },
        { "other status, empty code present", UploadError::http(500, QString(), QStringLiteral("m")),
            QStringLiteral("The server answered 500. : m"), QStringLiteral("Máy chủ trả về 500. : m") },
        { "not an HTTP answer", UploadError::http(0, std::nullopt, std::nullopt),
            QStringLiteral("The server answered 0."), QStringLiteral("Máy chủ trả về 0.") },
        { "not configured", UploadError::notConfigured(),
            QStringLiteral("Upload is not set up. Add your S3 store in Settings › Upload."),
            QStringLiteral("Chưa thiết lập tải lên. Hãy thêm kho S3 của bạn trong Cài đặt › Tải lên.") },
        { "unreadable", UploadError::unreadableFile(), QStringLiteral("The file could not be read."),
            QStringLiteral("Không đọc được file.") },
        { "bad endpoint", UploadError::badEndpoint(), QStringLiteral("The endpoint address is not valid."),
            QStringLiteral("Địa chỉ endpoint không hợp lệ.") },
        { "other store", UploadError::otherStore(),
            QStringLiteral("This image was uploaded to another store and was not deleted there."),
            QStringLiteral("Ảnh này được tải lên một kho khác và chưa bị xoá ở đó.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The language is state shared by the whole process, and the pass before this one left it
        // at Vietnamese, so it is set anew for each half.
        Lang::shared().setCurrent(AppLanguage::en);
        EXPECT_EQ(c.error.errorDescription(), c.english);
        Lang::shared().setCurrent(AppLanguage::vi);
        EXPECT_EQ(c.error.errorDescription(), c.vietnamese);
    }
    // Puts English back for tests that run later in this process. The checks above are EXPECT,
    // which carry on after a mismatch, so this line is still reached.
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace UploadErrorTestLocal
