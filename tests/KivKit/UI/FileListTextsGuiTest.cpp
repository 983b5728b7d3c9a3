// The file dialog's size, type and date columns in Vietnamese, and the dialogs that get them.
#include "KivKit/UI/FileListTexts.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Writes real files and folders and asks for their column texts in both languages. In English the
// answer is nullopt, which leaves the column to Qt's own text.
TEST(FileListTextsGuiTest, ColumnsInVietnameseAndQtsOwnInEnglish)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("shot.png"))));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(folder.filePath(QStringLiteral("photo.jpg"))));
    // Bytes that are no kind of text, so that only the name could tell the kind.
    const QByteArray bytes("\x00\x01\x02\x03", 4);
    TestSupport::writeFile(folder.filePath(QStringLiteral("notes.xyz")), bytes);
    TestSupport::writeFile(folder.filePath(QStringLiteral("README")), bytes);
    QDir(folder.path()).mkdir(QStringLiteral("Receipts"));
    // A folder on disk whose suffix makes it a document: its type differs from that of Receipts,
    // yet isDir() is true, so its size must be empty as well.
    QDir(folder.path()).mkdir(QStringLiteral("Trip.vantle"));
    using C = FileListTexts::Column;
    struct Row {
        const char* name;
        QString file;
        QString type;
    };
    // An unknown suffix is shown in capitals after the word for file, so notes.xyz gives "Tệp
    // XYZ"; without a suffix the word stands alone.
    const Row rows[] = {
        { "PNG image", QStringLiteral("shot.png"), QStringLiteral("Ảnh PNG") },
        { "JPEG image", QStringLiteral("photo.jpg"), QStringLiteral("Ảnh JPEG") },
        { "folder", QStringLiteral("Receipts"), QStringLiteral("Thư mục") },
        { "our package", QStringLiteral("Trip.vantle"), QStringLiteral("Tài liệu Vantle") },
        { "unknown kind", QStringLiteral("notes.xyz"), QStringLiteral("Tệp XYZ") },
        { "no suffix", QStringLiteral("README"), QStringLiteral("Tệp") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QFileInfo file(folder.filePath(row.file));
        EXPECT_EQ(FileListTexts::text(file, C::type, AppLanguage::vi), row.type);
        EXPECT_EQ(FileListTexts::text(file, C::type, AppLanguage::en), std::nullopt);
        // Day first, as Vietnamese writes it, never an English month name.
        const QString date = FileListTexts::text(file, C::date, AppLanguage::vi).value_or(QString());
        // Two digits for each part, so 5 March 2024 at 14:07 reads 05/03/24 14:07. A missing text
        // became an empty string above and fails here.
        EXPECT_EQ(date, file.lastModified().toString(QStringLiteral("dd/MM/yy HH:mm")));
        // A folder needs a text that is present but empty. Had it none, the "?" would stand in,
        // which is not empty, and the comparison with isDir() would fail.
        EXPECT_EQ(FileListTexts::text(file, C::size, AppLanguage::vi).value_or(QStringLiteral("?")).isEmpty(),
            file.isDir());
        EXPECT_EQ(FileListTexts::text(file, C::date, AppLanguage::en), std::nullopt);
    }
}

TEST(FileListTextsGuiTest, EveryFileDialogShownGetsTheColumns)
{
    // Called before the dialog exists; nothing below hands the dialog over, so the columns can
    // only come from this call.
    FileListTexts::followFileDialogs();
    QTemporaryDir folder;
    QFileDialog dialog(nullptr, QString(), folder.path());
    // A native dialog has no QTreeView inside for findChild to return, so Qt's own dialog is
    // required.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // Lets the events of showing the dialog be handled before its view is inspected.
    QApplication::processEvents();
    auto* view = dialog.findChild<QTreeView*>();
    ASSERT_TRUE(view);
    for (const auto column :
        { FileListTexts::Column::size, FileListTexts::Column::type, FileListTexts::Column::date }) {
        SCOPED_TRACE(int(column));
        EXPECT_TRUE(qobject_cast<FileListTexts*>(view->itemDelegateForColumn(int(column))));
    }
    // Column 0 holds the file name, which keeps a delegate of another kind or none; the cast gives
    // null in both cases.
    EXPECT_FALSE(qobject_cast<FileListTexts*>(view->itemDelegateForColumn(0)));
    dialog.close();
}

} // namespace
