/*
 * Writes the size, type and date columns of file dialogs in Vietnamese. An application-wide event
 * filter waits for a file dialog to be shown and puts a delegate on those columns of its tree
 * views. When a cell is drawn, the delegate takes the file's path from the model, asks for a text
 * in the current language and replaces Qt's own if it gets one.
 */
#include "KivKit/UI/FileListTexts.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QTreeView>

namespace FileListTextsLocal {

// The file types people meet in these dialogs.
const QHash<QString, QString>& typeNames()
{
    static const QHash<QString, QString> names {
        { QStringLiteral("image/png"), QStringLiteral("Ảnh PNG") },
        { QStringLiteral("image/jpeg"), QStringLiteral("Ảnh JPEG") },
        { QStringLiteral("image/gif"), QStringLiteral("Ảnh GIF") },
        { QStringLiteral("image/webp"), QStringLiteral("Ảnh WebP") },
        { QStringLiteral("image/bmp"), QStringLiteral("Ảnh BMP") },
        { QStringLiteral("image/tiff"), QStringLiteral("Ảnh TIFF") },
        { QStringLiteral("image/heif"), QStringLiteral("Ảnh HEIF") },
        { QStringLiteral("image/avif"), QStringLiteral("Ảnh AVIF") },
        { QStringLiteral("image/svg+xml"), QStringLiteral("Ảnh SVG") },
        { QStringLiteral("application/pdf"), QStringLiteral("Tài liệu PDF") },
        { QStringLiteral("text/plain"), QStringLiteral("Văn bản") },
        { QStringLiteral("text/csv"), QStringLiteral("Bảng CSV") },
        { QStringLiteral("application/json"), QStringLiteral("Tệp JSON") },
        { QStringLiteral("application/zip"), QStringLiteral("Tệp nén ZIP") },
    };
    return names;
}

// Qt's file dialogs get the delegate on the columns it writes, the first time they are shown.
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of all its objects, so the cheap
        // type test comes first.
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QFileDialog*>(watched);
        if (!dialog || dialog->property("kivFileListTexts").toBool())
            return false;
        // The mark stays on the dialog, so showing it again does not add more delegates.
        dialog->setProperty("kivFileListTexts", true);
        for (QTreeView* view : dialog->findChildren<QTreeView*>()) {
            // A view does not own its column delegates; the view as parent is what deletes this
            // one.
            auto* delegate = new FileListTexts(view);
            for (const auto column :
                { FileListTexts::Column::size, FileListTexts::Column::type, FileListTexts::Column::date })
                view->setItemDelegateForColumn(int(column), delegate);
        }
        // The event is only observed, so the dialog still handles its own showing.
        return false;
    }
};

} // namespace FileListTextsLocal

std::optional<QString> FileListTexts::text(const QFileInfo& file, Column column, AppLanguage language)
{
    if (language != AppLanguage::vi)
        return std::nullopt;
    const QLocale vietnamese(QLocale::Vietnamese, QLocale::Vietnam);
    switch (column) {
    // A folder gets an empty text, not none, so the cell is blank instead of keeping Qt's text.
    // Sizes count in steps of 1024: 1536 bytes come out as 1.5 kB, with the locale's decimal
    // comma.
    case Column::size:
        // Short enough for the column Qt gives it.
        return file.isDir()
            ? QString()
            : vietnamese.formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat);
    case Column::date:
        return vietnamese.toString(file.lastModified(), QStringLiteral("dd/MM/yy HH:mm"));
    case Column::type: {
        // Our document is a folder with a name of its own kind.
        if (file.suffix().compare(QLatin1String("vantle"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Tài liệu Vantle");
        // Tested after the document's suffix, as a document is a folder too and would end here.
        if (file.isDir())
            return QStringLiteral("Thư mục");
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
        const QString name = FileListTextsLocal::typeNames().value(type.name());
        if (!name.isEmpty())
            return name;
        // For a type not in the table, the part after the last dot names the file: data.tar.gz
        // gives "Tệp GZ".
        return file.suffix().isEmpty() ? QStringLiteral("Tệp")
                                       : QStringLiteral("Tệp ") + file.suffix().toUpper();
    }
    }
    return std::nullopt;
}

void FileListTexts::followFileDialogs()
{
    static QObject* watcher = nullptr;
    if (watcher || !qApp)
        return;
    watcher = new FileListTextsLocal::DialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}

void FileListTexts::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QString path = index.data(QFileSystemModel::FilePathRole).toString();
    if (path.isEmpty())
        return;
    // The enumerators equal the column numbers of QFileSystemModel, so the index's column converts
    // directly. The language is read each time, so a change shows at the next paint.
    if (const std::optional<QString> ours
        = text(QFileInfo(path), static_cast<Column>(index.column()), Lang::shared().current()))
        option->text = *ours;
}
