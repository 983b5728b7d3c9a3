/*
 * Keeps at most one translator of its own installed in the application and swaps it when the
 * interface language changes. follow() applies the current language and subscribes once to the
 * language notification, whose handler calls apply() again. apply() drops the old translator and,
 * for Vietnamese only, installs either Qt's catalogue or a fallback that looks texts up in the
 * built-in table. The application object should exist before follow() runs, because the observer's
 * context is parented to it.
 */
#include "KivKit/QtTranslations.h"

#include "KivKit/Notifications.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace QtTranslations {

namespace QtTranslationsLocal {

// Qt 6.4's catalogues have no Vietnamese; these are the texts of the dialogs the application shows.
const QHash<QByteArray, QString>& vietnamese()
{
    // Built on the first lookup and kept for the rest of the process, so later lookups cost one
    // hash search.
    static const QHash<QByteArray, QString> table = [] {
        // A key is the context, a '|' and the source text exactly as Qt passes it, ampersands,
        // line breaks and trailing spaces included: "QFileDialog|Show " ends in a space and would
        // not be found without it. In the translations %1 has to stay, because it is filled in
        // afterwards, and & marks the mnemonic, which may fall on another letter than in English.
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
        QHash<QByteArray, QString> built;
        // insert() overwrites, so if a key were listed twice the later row would win.
        for (const auto& [key, text] : rows)
            built.insert(QByteArray(key), QString::fromUtf8(text));
        return built;
    }();
    return table;
}

// Takes the catalogue's place when none loads. A text the table lacks comes back as a null string,
// on which Qt moves on to the next translator and in the end shows the source text.
class BuiltInVietnamese : public QTranslator {
public:
    // The base class reports itself empty when no file was loaded, and Qt then leaves out the
    // language change event on installing.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // The disambiguation and the plural count are ignored: the table holds a single text for
        // each context and source.
        return builtInVietnamese(context, sourceText);
    }
};

// The translator now installed by apply(), or null while there is none. It is owned here because
// installTranslator() does not take ownership, and it has to live as long as Qt may ask it.
std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace QtTranslationsLocal

QString builtInVietnamese(const char* context, const char* sourceText)
{
    // Without both halves there is no key to build, so the answer is the same empty string as for
    // an unknown text.
    if (!context || !sourceText)
        return {};
    // For example, "QLineEdit" and "Select All" join to "QLineEdit|Select All", which gives "Chọn
    // hết".
    return QtTranslationsLocal::vietnamese().value(QByteArray(context) + '|' + QByteArray(sourceText));
}

void apply(AppLanguage language)
{
    // A reference to the shared slot, so the assignments below replace the owned translator
    // itself.
    auto& translator = QtTranslationsLocal::installed();
    if (translator) {
        // The old translator goes first whatever the new language is, so repeated calls never
        // stack translators, and a change to English ends with none of ours installed.
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    if (language != AppLanguage::vi)
        return;
    auto catalogue = std::make_unique<QTranslator>();
    // load() adds the .qm suffix itself and returns false when it finds no usable file; the unused
    // object is then freed when apply() returns.
    if (catalogue->load(QStringLiteral("qtbase_vi"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        translator = std::move(catalogue);
    else
        translator = std::make_unique<QtTranslationsLocal::BuiltInVietnamese>();
    QCoreApplication::installTranslator(translator.get());
}

void follow()
{
    // Comes before the guard below, so a repeated call still refreshes the texts but adds no
    // second observer.
    apply(Lang::shared().current());
    static QObject* context = nullptr;
    if (context)
        return;
    // Doubles as the mark that the subscription exists; the application object deletes it as its
    // child.
    context = new QObject(QCoreApplication::instance());
    NotificationCenter::defaultCenter().observe(
        KivLanguageDidChange, context, [](const QVariant&) { apply(Lang::shared().current()); });
}

} // namespace QtTranslations
