/*
 * Turns a refusal to open an outside file into one sentence for the user, with Lang::pick given
 * the English and the Vietnamese wording of each case.
 */
#include "KivKit/Files/OutsideFileText.h"

#include "KivKit/Language/Lang.h"

namespace OutsideFileText {

QString reason(OutsideFile::Refusal refusal)
{
    using OutsideFile::Refusal;
    switch (refusal) {
    case Refusal::missing:
        return Lang::pick(QStringLiteral("The file is not there."), QStringLiteral("Không tìm thấy tệp."));
    case Refusal::notAFile:
        return Lang::pick(
            QStringLiteral("It is not an ordinary file (a folder, a device, a pipe or a broken link)."),
            QStringLiteral(
                "Đây không phải tệp thông thường (thư mục, thiết bị, đường ống hoặc liên kết hỏng)."));
    case Refusal::tooLarge:
        return Lang::pick(
            QStringLiteral("The file is too large to open."), QStringLiteral("Tệp quá lớn để mở."));
    case Refusal::unreadable:
        return Lang::pick(QStringLiteral("The file cannot be read."), QStringLiteral("Không đọc được tệp."));
    case Refusal::notAnImage:
        return Lang::pick(QStringLiteral("The file holds no image that can be read."),
            QStringLiteral("Tệp không chứa ảnh đọc được."));
    }
    // Each case above returns, so only a value without a case gets this empty string; leaving out
    // a default label lets compilers warn when a new refusal has no text.
    return {};
}

} // namespace OutsideFileText
