/*
 * Switches the application to Vietnamese, looks up a few of Qt's own texts through
 * QCoreApplication::translate, then switches to English and expects every source text back
 * unchanged.
 */
#include "KivKit/Language/QtTranslations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

TEST(QtTranslationsTest, QtsOwnTextsFollowTheInterfaceLanguage)
{
    struct Row {
        // Qt finds a text by context and source together, so both must match exactly, down to the
        // & before the shortcut letter.
        const char* context;
        const char* source;
        const char* vietnamese;
    };
    // The open panel's labels and the standard buttons of every prompt.
    const Row rows[] = {
        { "QFileDialog", "Look in:", "Tìm trong:" },
        { "QFileDialog", "File &name:", "&Tên tệp:" },
        { "QFileDialog", "Files of type:", "Loại tệp:" },
        { "QFileSystemModel", "Date Modified", "Ngày sửa" },
        { "QPlatformTheme", "Cancel", "Huỷ" },
        { "QPlatformTheme", "Open", "Mở" },
    };
    QtTranslations::apply(AppLanguage::vi);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(QCoreApplication::translate(row.context, row.source), QString::fromUtf8(row.vietnamese));
    }
    // A text the table does not know stays Qt's own.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "No such text"), QStringLiteral("No such text"));
    // A translator left installed from the Vietnamese pass would still answer the lookups below.
    QtTranslations::apply(AppLanguage::en);
    for (const Row& row : rows)
        EXPECT_EQ(QCoreApplication::translate(row.context, row.source), QString::fromUtf8(row.source));
}
