/*
 * Supplies the wording and behaviour of Home's tip card and the notes on what is new. Each text is
 * passed to Lang::pick in English first and Vietnamese second, and nothing is cached here, so a
 * caller that rebuilds after a language change gets fresh texts. A tip joins those texts to an
 * optional shortcut, an optional kind of text grab and an optional action, and the translation tip
 * is dropped on request.
 */
#include "HomeTip.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Shot/CaptureEnums.h"
#include "KivShell/Home/CaptureStarts.h"
#include "KivShell/Search/SearchWindowController.h"

#include <QCoreApplication>

namespace HomeTipLocal {

// The id goes through fromLatin1, so ids have to stay plain Latin-1 literals. Leaving out the last
// argument gives an empty action, as the four text-grab tips do.
HomeTip tip(const char* id, const QString& title, const QString& body, std::optional<HotkeyAction> hotkey,
    std::optional<QString> ocrKind, std::function<void()> action = {})
{
    return { QString::fromLatin1(id), title, body, hotkey, std::move(ocrKind), std::move(action) };
}

} // namespace HomeTipLocal

QList<HomeTip> HomeTip::all(bool canTranslate)
{
    using HomeTipLocal::tip;
    // The order here is the order callers get. "multi" uses the same shortcut as the other
    // text-grab tips but names no kind, so no recent grab can mark it as learned. The two actions
    // capture nothing, so a copied tip can be kept and run after this list is gone.
    QList<HomeTip> tips {
        tip("table", Lang::pick(QStringLiteral("Table → Excel"), QStringLiteral("Bảng → Excel")),
            Lang::pick(QStringLiteral("Grab text from a table, press Tab until “Table”, then paste straight "
                                      "into Excel or Sheets."),
                QStringLiteral(
                    "Lấy chữ từ một bảng, nhấn Tab tới “Bảng”, rồi dán thẳng vào Excel hoặc Sheets.")),
            HotkeyAction::ocr, QStringLiteral("table")),
        tip("translate",
            Lang::pick(QStringLiteral("Translate on your computer"), QStringLiteral("Dịch ngay trên máy")),
            Lang::pick(
                QStringLiteral("In the text result, press Tab until “Translate”. Nothing is sent online."),
                QStringLiteral("Trong kết quả chữ, nhấn Tab tới “Dịch”. Không gì được gửi lên mạng.")),
            HotkeyAction::ocr, QStringLiteral("translate")),
        tip("info",
            Lang::pick(QStringLiteral("Dates, amounts, phones, links"),
                QStringLiteral("Ngày, số tiền, điện thoại, liên kết")),
            Lang::pick(
                QStringLiteral("The “Info” mode picks them out of any text, and adds a date to Calendar "
                               "in one click."),
                QStringLiteral("Chế độ “Thông tin” lọc chúng ra từ mọi đoạn chữ, và thêm ngày vào Lịch chỉ "
                               "với một cú nhấp.")),
            HotkeyAction::ocr, QStringLiteral("info")),
        tip("multi",
            Lang::pick(QStringLiteral("Join several text areas"), QStringLiteral("Gộp nhiều vùng chữ")),
            Lang::pick(
                QStringLiteral("Hold Shift while dragging to add more areas; the text comes out as one "
                               "piece."),
                QStringLiteral("Giữ Shift khi kéo để thêm vùng; chữ được gộp thành một đoạn.")),
            HotkeyAction::ocr, std::nullopt),
        tip("scroll", Lang::pick(QStringLiteral("Capture a long page"), QStringLiteral("Chụp một trang dài")),
            Lang::pick(QStringLiteral("Scrolling capture stitches a whole page or chat into one image."),
                QStringLiteral("Chụp cuộn ghép cả trang hay cả đoạn chat thành một ảnh.")),
            HotkeyAction::captureScrolling, std::nullopt,
            [] { CaptureStarts::startDefaultCapture(CaptureMode::scrolling); }),
        tip("search",
            Lang::pick(QStringLiteral("Find a shot by its text"), QStringLiteral("Tìm ảnh theo chữ")),
            Lang::pick(QStringLiteral("Type any word you remember seeing in a screenshot."),
                QStringLiteral("Gõ bất kỳ từ nào bạn nhớ đã thấy trong ảnh chụp.")),
            HotkeyAction::search, std::nullopt, [] { SearchWindowController::shared().show(std::nullopt); }),
    };
    // Never advertise what this system answers "not available" to.
    if (!canTranslate)
        tips.removeIf([](const HomeTip& each) { return each.id == QLatin1String("translate"); });
    // The removal matches on the id, so renaming "translate" in the list above without changing
    // the check would let the tip through. With canTranslate false the result is table, info,
    // multi, scroll, search, in that order.
    return tips;
}

namespace HomeWhatsNew {

QString version()
{
    // Reads what was set on the application object, so the version has to be set before
    // HomeView::buildHeader() puts it in a label.
    return QCoreApplication::applicationVersion();
}

QStringList notes()
{
    // The list is not tied to version(): a new version number keeps showing these notes until they
    // are edited here.
    return {
        Lang::pick(QStringLiteral("Home window: recent shots and recent text in one place."),
            QStringLiteral("Cửa sổ Trang chủ: ảnh chụp và chữ gần đây ở cùng một nơi.")),
        Lang::pick(
            QStringLiteral("Grab text: the result shows at once, bigger, and one click selects the text."),
            QStringLiteral("Lấy chữ: kết quả hiện ngay, to hơn, và một cú nhấp là chọn hết chữ.")),
        Lang::pick(QStringLiteral("The text result stays open until you press Esc."),
            QStringLiteral("Kết quả chữ mở cho tới khi bạn nhấn Esc.")),
    };
}

} // namespace HomeWhatsNew
