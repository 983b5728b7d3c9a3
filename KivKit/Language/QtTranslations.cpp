/*
 * Shows Qt's own dialog texts in Vietnamese while that is the interface language, and leaves Qt's
 * English source texts alone otherwise. follow() applies the current language at once and
 * registers one observer that calls apply() again after each language change. apply() keeps at
 * most one translator of its own installed: Qt's qtbase_vi catalogue when it loads, else a
 * translator that looks texts up in a table kept in the code. That translator is shared state in a
 * function static, so a change first takes the old one out of the application. The
 * QCoreApplication must exist before either function is called.
 */
#include "KivKit/Language/QtTranslations.h"

#include "KivKit/Notifications.h"
#include "KivKit/UI/FileListTexts.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace QtTranslations {

namespace QtTranslationsLocal {

// Qt 6.4's catalogues have no Vietnamese; these are the texts of the dialogs the application shows
// (open and save, message boxes, colours, printing with its page setup).
const QHash<QByteArray, QString>& vietnamese()
{
    // Built on the first lookup and kept for the process, so apply() costs nothing here while the
    // language is English or Qt's catalogue loads. C++ runs this initialisation once even when two
    // threads ask at the same time, and the table is const from then on.
    static const QHash<QByteArray, QString> table = [] {
        // A key is Qt's translation context, a '|' and the English source text, matched byte for
        // byte: the '&' of a shortcut, line breaks, capitals and the trailing space of "Show " all
        // count. Hence "All Files (*)" and "All files (*)" have a row each. The context counts
        // too: "Print range" is "In khoảng trang" in QPrintDialog but "Khoảng in" in
        // QPrintSettingsOutput. A translation must keep the %1 and %2 of its key, which are filled
        // in after the lookup, and its own '&' chooses the shortcut letter.
        const std::pair<const char*, const char*> rows[] = {
            { "QDialogButtonBox|OK", "OK" },
            { "QFileDialog|%1\nDirectory not found.\nPlease verify the correct directory name was given.",
                "%1\nKhông tìm thấy thư mục.\nHãy kiểm tra lại tên thư mục." },
            { "QFileDialog|%1\nFile not found.\nPlease verify the correct file name was given.",
                "%1\nKhông tìm thấy tệp.\nHãy kiểm tra lại tên tệp." },
            { "QFileDialog|%1 already exists.\nDo you want to replace it?",
                "%1 đã có.\nBạn có muốn thay thế không?" },
            { "QFileDialog|&Choose", "&Chọn" },
            { "QFileDialog|&Delete", "&Xoá" },
            { "QFileDialog|&New Folder", "Thư mục &mới" },
            { "QFileDialog|&Open", "&Mở" },
            { "QFileDialog|&Rename", "Đổi &tên" },
            { "QFileDialog|&Save", "&Lưu" },
            { "QFileDialog|'%1' is write protected.\nDo you want to delete it anyway?",
                "'%1' đang được bảo vệ chống ghi.\nVẫn xoá nó chứ?" },
            { "QFileDialog|All Files (*)", "Mọi tệp (*)" },
            { "QFileDialog|All files (*)", "Mọi tệp (*)" },
            { "QFileDialog|Are you sure you want to delete '%1'?", "Bạn có chắc muốn xoá '%1'?" },
            { "QFileDialog|Back", "Lùi" },
            { "QFileDialog|Change to detail view mode", "Xem dạng chi tiết" },
            { "QFileDialog|Change to list view mode", "Xem dạng danh sách" },
            { "QFileDialog|Could not delete directory.", "Không xoá được thư mục." },
            { "QFileDialog|Create New Folder", "Tạo thư mục mới" },
            { "QFileDialog|Create a New Folder", "Tạo một thư mục mới" },
            { "QFileDialog|Delete", "Xoá" },
            { "QFileDialog|Detail View", "Chi tiết" },
            { "QFileDialog|Directories", "Thư mục" },
            { "QFileDialog|Directory:", "Thư mục:" },
            { "QFileDialog|File &name:", "&Tên tệp:" },
            { "QFileDialog|Files", "Tệp" },
            { "QFileDialog|Files of type:", "Loại tệp:" },
            { "QFileDialog|Find Directory", "Tìm thư mục" },
            { "QFileDialog|Forward", "Tiến" },
            { "QFileDialog|Go back", "Quay lại" },
            { "QFileDialog|Go forward", "Đi tiếp" },
            { "QFileDialog|Go to the parent directory", "Lên thư mục cha" },
            { "QFileDialog|List View", "Danh sách" },
            { "QFileDialog|List of places and bookmarks", "Các nơi và dấu trang" },
            { "QFileDialog|Look in:", "Tìm trong:" },
            { "QFileDialog|New Folder", "Thư mục mới" },
            { "QFileDialog|Open", "Mở" },
            { "QFileDialog|Parent Directory", "Thư mục cha" },
            { "QFileDialog|Recent Places", "Nơi gần đây" },
            { "QFileDialog|Remove", "Bỏ" },
            { "QFileDialog|Save As", "Lưu thành" },
            { "QFileDialog|Show ", "Hiện " },
            { "QFileDialog|Show &hidden files", "Hiện tệp &ẩn" },
            { "QFileDialog|Sidebar", "Thanh bên" },
            { "QAbstractFileIconProvider|Alias", "Bí danh" },
            { "QAbstractFileIconProvider|Drive", "Ổ đĩa" },
            { "QAbstractFileIconProvider|File", "Tệp" },
            { "QAbstractFileIconProvider|File Folder", "Thư mục" },
            { "QAbstractFileIconProvider|Folder", "Thư mục" },
            { "QAbstractFileIconProvider|Shortcut", "Lối tắt" },
            { "QAbstractFileIconProvider|Unknown", "Không rõ" },
            { "QFileSystemModel|Computer", "Máy tính" },
            { "QFileSystemModel|Date Modified", "Ngày sửa" },
            { "QFileSystemModel|Kind", "Loại" },
            { "QFileSystemModel|My Computer", "Máy tính" },
            { "QFileSystemModel|Name", "Tên" },
            { "QFileSystemModel|Size", "Cỡ" },
            { "QFileSystemModel|Type", "Loại" },
            { "QLineEdit|&Copy", "&Chép" },
            { "QLineEdit|&Paste", "&Dán" },
            { "QLineEdit|&Redo", "Làm &lại" },
            { "QLineEdit|&Undo", "&Hoàn tác" },
            { "QLineEdit|Cu&t", "&Cắt" },
            { "QLineEdit|Delete", "Xoá" },
            { "QLineEdit|Select All", "Chọn hết" },
            { "QWidgetTextControl|&Copy", "&Chép" },
            { "QWidgetTextControl|&Paste", "&Dán" },
            { "QWidgetTextControl|&Redo", "Làm &lại" },
            { "QWidgetTextControl|&Undo", "&Hoàn tác" },
            { "QWidgetTextControl|Cu&t", "&Cắt" },
            { "QWidgetTextControl|Delete", "Xoá" },
            { "QWidgetTextControl|Select All", "Chọn hết" },
            { "QWidgetTextControl|Copy &Link Location", "Chép địa chỉ &liên kết" },
            { "QMessageBox|Hide Details...", "Ẩn chi tiết..." },
            { "QMessageBox|Show Details...", "Xem chi tiết..." },
            { "QColorDialog|Select Color", "Chọn màu" },
            { "QColorDialog|Hu&e:", "Sắc &độ:" },
            { "QColorDialog|&Sat:", "Độ &bão hoà:" },
            { "QColorDialog|&Val:", "Độ &sáng:" },
            { "QColorDialog|&Red:", "Đ&ỏ:" },
            { "QColorDialog|&Green:", "&Lục:" },
            { "QColorDialog|Bl&ue:", "L&am:" },
            { "QColorDialog|A&lpha channel:", "Độ đụ&c:" },
            { "QColorDialog|&HTML:", "&HTML:" },
            { "QColorDialog|&Basic colors", "Màu &cơ bản" },
            { "QColorDialog|&Custom colors", "Màu &tự chọn" },
            { "QColorDialog|&Add to Custom Colors", "&Thêm vào màu tự chọn" },
            { "QColorDialog|&Pick Screen Color", "&Lấy màu trên màn hình" },
            { "QColorDialog|Cursor at %1, %2\nPress ESC to cancel", "Con trỏ ở %1, %2\nNhấn Esc để huỷ" },
            { "QPrintDialog|Print", "In" },
            { "QPrintDialog|&Print", "&In" },
            { "QPrintDialog|&Options >>", "&Tuỳ chọn >>" },
            { "QPrintDialog|&Options <<", "&Tuỳ chọn <<" },
            { "QPrintDialog|Print to File (PDF)", "In ra tệp (PDF)" },
            { "QPrintDialog|Local file", "Tệp trên máy" },
            { "QPrintDialog|Write PDF file", "Ghi tệp PDF" },
            { "QPrintDialog|All Pages", "Mọi trang" },
            { "QPrintDialog|Odd Pages", "Trang lẻ" },
            { "QPrintDialog|Even Pages", "Trang chẵn" },
            { "QPrintDialog|Print all", "In tất cả" },
            { "QPrintDialog|Print range", "In khoảng trang" },
            { "QPrintDialog|Print selection", "In phần chọn" },
            { "QPrintDialog|Print current page", "In trang hiện tại" },
            { "QPrintDialog|Left to Right, Top to Bottom", "Trái sang phải, trên xuống dưới" },
            { "QPrintDialog|Left to Right, Bottom to Top", "Trái sang phải, dưới lên trên" },
            { "QPrintDialog|Right to Left, Bottom to Top", "Phải sang trái, dưới lên trên" },
            { "QPrintDialog|Right to Left, Top to Bottom", "Phải sang trái, trên xuống dưới" },
            { "QPrintDialog|Bottom to Top, Left to Right", "Dưới lên trên, trái sang phải" },
            { "QPrintDialog|Bottom to Top, Right to Left", "Dưới lên trên, phải sang trái" },
            { "QPrintDialog|Top to Bottom, Left to Right", "Trên xuống dưới, trái sang phải" },
            { "QPrintDialog|Top to Bottom, Right to Left", "Trên xuống dưới, phải sang trái" },
            { "QPrintDialog|The 'From' value cannot be greater than the 'To' value.",
                "Trang 'Từ' không được lớn hơn trang 'Đến'." },
            { "QPrintDialog|%1 already exists.\nDo you want to overwrite it?",
                "%1 đã có.\nBạn có muốn ghi đè không?" },
            { "QPrintDialog|File exists", "Tệp đã có" },
            { "QPrintDialog|%1 is a directory.\nPlease choose a different file name.",
                "%1 là một thư mục.\nHãy chọn tên tệp khác." },
            { "QPrintDialog|File %1 is not writable.\nPlease choose a different file name.",
                "Không ghi được tệp %1.\nHãy chọn tên tệp khác." },
            { "QPrintDialog|Print To File ...", "In ra tệp…" },
            { "QPrintWidget|Printer", "Máy in" },
            { "QPrintWidget|&Name:", "&Tên:" },
            { "QPrintWidget|P&roperties", "&Thuộc tính" },
            { "QPrintWidget|Location:", "Vị trí:" },
            { "QPrintWidget|Preview", "Xem trước" },
            { "QPrintWidget|Type:", "Loại:" },
            { "QPrintWidget|Output &file:", "&Tệp xuất:" },
            { "QPrintSettingsOutput|Print range", "Khoảng in" },
            { "QPrintSettingsOutput|Print all", "In tất cả" },
            { "QPrintSettingsOutput|Pages from", "Trang từ" },
            { "QPrintSettingsOutput|to", "đến" },
            { "QPrintSettingsOutput|Pages", "Các trang" },
            { "QPrintSettingsOutput|Specify pages or ranges separated by commas. Ranges are specified by two "
              "numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
                "Ghi các trang hoặc khoảng trang, cách nhau bằng dấu phẩy. Một khoảng là hai số nối bằng "
                "gạch ngang. Ví dụ: 3,5-7,9 in các trang 3, 5, 6, 7 và 9." },
            { "QPrintSettingsOutput|Current Page", "Trang hiện tại" },
            { "QPrintSettingsOutput|Selection", "Phần chọn" },
            { "QPrintSettingsOutput|Page Set:", "Nhóm trang:" },
            { "QPrintSettingsOutput|Output Settings", "Cài đặt bản in" },
            { "QPrintSettingsOutput|Copies:", "Số bản:" },
            { "QPrintSettingsOutput|Collate", "Xếp theo bộ" },
            { "QPrintSettingsOutput|Reverse", "Đảo thứ tự" },
            { "QPrintSettingsOutput|Copies", "Bản in" },
            { "QPrintSettingsOutput|Color Mode", "Chế độ màu" },
            { "QPrintSettingsOutput|Color", "Màu" },
            { "QPrintSettingsOutput|Grayscale", "Thang xám" },
            { "QPrintSettingsOutput|Double Sided Printing", "In hai mặt" },
            { "QPrintSettingsOutput|Off", "Tắt" },
            { "QPrintSettingsOutput|Long side binding", "Đóng gáy cạnh dài" },
            { "QPrintSettingsOutput|Short side binding", "Đóng gáy cạnh ngắn" },
            { "QPrintSettingsOutput|Options", "Tuỳ chọn" },
            { "QPrintPropertiesDialog|Printer Properties", "Thuộc tính máy in" },
            { "QPrintPropertiesDialog|Job Options", "Tuỳ chọn lệnh in" },
            { "QPrintPropertiesDialog|Page Setup Conflicts", "Cài đặt trang mâu thuẫn" },
            { "QPrintPropertiesDialog|Advanced Option Conflicts", "Tuỳ chọn nâng cao mâu thuẫn" },
            { "QPrintPropertiesWidget|Page", "Trang" },
            { "QPrintPropertiesWidget|Advanced", "Nâng cao" },
            { "QPrintPropertiesWidget|There are conflicts in some options. Please fix them.",
                "Một số tuỳ chọn mâu thuẫn nhau. Hãy sửa lại." },
            { "QPageSetupWidget|Paper", "Giấy" },
            { "QPageSetupWidget|Page size:", "Cỡ trang:" },
            { "QPageSetupWidget|Width:", "Rộng:" },
            { "QPageSetupWidget|Height:", "Cao:" },
            { "QPageSetupWidget|Paper source:", "Nguồn giấy:" },
            { "QPageSetupWidget|Orientation", "Hướng giấy" },
            { "QPageSetupWidget|Portrait", "Dọc" },
            { "QPageSetupWidget|Landscape", "Ngang" },
            { "QPageSetupWidget|Reverse landscape", "Ngang ngược" },
            { "QPageSetupWidget|Reverse portrait", "Dọc ngược" },
            { "QPageSetupWidget|Margins", "Lề" },
            { "QPageSetupWidget|top margin", "lề trên" },
            { "QPageSetupWidget|left margin", "lề trái" },
            { "QPageSetupWidget|right margin", "lề phải" },
            { "QPageSetupWidget|bottom margin", "lề dưới" },
            { "QPageSetupWidget|Page Layout", "Bố cục trang" },
            { "QPageSetupWidget|Page order:", "Thứ tự trang:" },
            { "QPageSetupWidget|Pages per sheet:", "Số trang mỗi tờ:" },
            { "QPageSetupWidget|Millimeters (mm)", "Milimét (mm)" },
            { "QPageSetupWidget|Inches (in)", "Inch (in)" },
            { "QPageSetupWidget|Points (pt)", "Point (pt)" },
            { "QPageSetupWidget|Custom", "Tự chọn" },
            { "QCupsJobWidget|Job", "Lệnh in" },
            { "QCupsJobWidget|Job Control", "Điều khiển lệnh in" },
            { "QCupsJobWidget|Scheduled printing:", "Hẹn giờ in:" },
            { "QCupsJobWidget|Billing information:", "Thông tin thanh toán:" },
            { "QCupsJobWidget|Job priority:", "Độ ưu tiên:" },
            { "QCupsJobWidget|Banner Pages", "Trang bìa" },
            { "QCupsJobWidget|End:", "Cuối:" },
            { "QCupsJobWidget|Start:", "Đầu:" },
            { "QCupsJobWidget|Print Immediately", "In ngay" },
            { "QCupsJobWidget|Hold Indefinitely", "Giữ lại" },
            { "QCupsJobWidget|Specific Time", "Vào giờ cụ thể" },
            { "QCupsJobWidget|None", "Không" },
            { "QCupsJobWidget|Standard", "Chuẩn" },
            { "QTabBar|Scroll Left", "Cuộn sang trái" },
            { "QTabBar|Scroll Right", "Cuộn sang phải" },
            { "QPlatformTheme|&No", "&Không" },
            { "QPlatformTheme|&Yes", "&Có" },
            { "QPlatformTheme|Abort", "Huỷ bỏ" },
            { "QPlatformTheme|Apply", "Áp dụng" },
            { "QPlatformTheme|Cancel", "Huỷ" },
            { "QPlatformTheme|Close", "Đóng" },
            { "QPlatformTheme|Discard", "Bỏ" },
            { "QPlatformTheme|Help", "Trợ giúp" },
            { "QPlatformTheme|Ignore", "Bỏ qua" },
            { "QPlatformTheme|N&o to All", "Khô&ng cho tất cả" },
            { "QPlatformTheme|OK", "OK" },
            { "QPlatformTheme|Open", "Mở" },
            { "QPlatformTheme|Reset", "Đặt lại" },
            { "QPlatformTheme|Restore Defaults", "Về mặc định" },
            { "QPlatformTheme|Retry", "Thử lại" },
            { "QPlatformTheme|Save", "Lưu" },
            { "QPlatformTheme|Save All", "Lưu hết" },
            { "QPlatformTheme|Yes to &All", "Có cho &tất cả" },
        };
        // Keys stay bytes because Qt hands translators plain char pointers, so a lookup needs no
        // conversion to UTF-16; only the texts become QStrings.
        QHash<QByteArray, QString> built;
        // A key listed twice goes unreported: insert() replaces the earlier text, so the lower row
        // wins. The texts need fromUtf8() because their Vietnamese letters take several bytes
        // each.
        for (const auto& [key, text] : rows)
            built.insert(QByteArray(key), QString::fromUtf8(text));
        return built;
    }();
    return table;
}

// Takes the place of a catalogue file: Qt asks its installed translators for each text, the latest
// installed first, and this one answers from the table instead of loaded data. It has no state of
// its own, so apply() can create and drop it at will.
class BuiltInVietnamese : public QTranslator {
public:
    // The base class would report empty, as no catalogue is loaded into it. installTranslator()
    // sends LanguageChange only for a translator that is not empty, so without this override open
    // widgets would not be told to fetch their texts again.
    bool isEmpty() const override { return false; }
    // The unnamed parameters are Qt's disambiguation and the number for plural forms. The table
    // has neither, so source texts that differ only in disambiguation share one Vietnamese text.
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return builtInVietnamese(context, sourceText);
    }
};

// Owner of the translator in use; null before the first apply() and while the language is English.
// It is returned by reference so that apply() changes the shared holder itself.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace QtTranslationsLocal

// Joins both parts the way the table's keys are written: "QFileDialog" and "&Save" make
// "QFileDialog|&Save", which gives "&Lưu". Nothing is retried without its '&' or in another
// context, so "Save" in QFileDialog finds nothing although QPlatformTheme has a row for it.
QString builtInVietnamese(const char* context, const char* sourceText)
{
    // QByteArray takes a null pointer as empty text, so without this check a null context would be
    // looked up as a key starting with '|'.
    if (!context || !sourceText)
        return {};
    // An unknown key gives a null QString, which tells Qt to ask the next translator and finally
    // show the English source. An empty but non-null string would count as a translation and leave
    // a blank in the dialog.
    return QtTranslationsLocal::vietnamese().value(QByteArray(context) + '|' + QByteArray(sourceText));
}

// Starts from no translator each time, even when the language is unchanged, so repeated calls
// never stack two. English returns right after the removal, since Qt's source texts are already
// English. Removing and installing both send LanguageChange to the application, so this belongs on
// the main thread.
void apply(AppLanguage language)
{
    auto& translator = QtTranslationsLocal::installed();
    if (translator) {
        // Taken out of Qt's list before it is destroyed, so that Qt never looks texts up through a
        // dead pointer.
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    if (language != AppLanguage::vi)
        return;
    auto catalogue = std::make_unique<QTranslator>();
    // One source or the other, never a mix: when the file loads, the built-in translator is not
    // installed, and a text the file lacks stays English. When load() fails, the unused catalogue
    // is destroyed as the function returns. A Qt installation that has a qtbase_vi file therefore
    // changes the dialogs' wording with no change here.
    if (catalogue->load(QStringLiteral("qtbase_vi"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        translator = std::move(catalogue);
    else
        translator = std::make_unique<QtTranslationsLocal::BuiltInVietnamese>();
    // Comes last, once the static holder owns the object: installTranslator() takes no ownership
    // and keeps the bare pointer beyond this call.
    QCoreApplication::installTranslator(translator.get());
}

void follow()
{
    // Needed because the notification reports only later changes: a start in Vietnamese posts
    // none.
    apply(Lang::shared().current());
    // The file dialog's columns that no catalogue covers.
    FileListTexts::followFileDialogs();
    // Doubles as the mark that the observer is registered. Without it a second follow() would add
    // another, and one language change would rebuild the translator twice.
    static QObject* context = nullptr;
    if (context)
        return;
    // A child of the application, so Qt deletes it together with the application.
    context = new QObject(QCoreApplication::instance());
    // Lang::setCurrent() posts this after storing the new value, so the handler can ignore the
    // payload and read the language from Lang: after a switch from en to vi it sees vi.
    NotificationCenter::defaultCenter().observe(
        KivLanguageDidChange, context, [](const QVariant&) { apply(Lang::shared().current()); });
}

} // namespace QtTranslations
