// A message box with a short question over a sentence: the sentence reads on one line, and a long
// one wraps at a reading width rather than at the question's width.
#include "KivKit/UI/MessageBoxWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace {

TEST(MessageBoxWidthGuiTest, TheInformativeTextGetsRoomToRead)
{
    MessageBoxWidth::follow();
    struct Row {
        const char* name;
        QString informative;
        int maxLines;
    };
    const Row rows[] = {
        // Four lines at the question's width.
        { "one sentence",
            QStringLiteral("Thumbnails, index and unsaved copies are removed. Files you saved stay."), 2 },
        { "a long paragraph",
            QStringLiteral(
                "The link will stop working for everyone you sent it to, and the copy in your own "
                "storage bucket is deleted with it; shots saved on this computer stay where they are."),
            4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantle"), QStringLiteral("Clear the history?"));
        box.setInformativeText(row.informative);
        box.addButton(QMessageBox::Cancel);
        box.show();
        QApplication::processEvents();
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_TRUE(label);
        const int lines = label->height() / QFontMetrics(label->font()).lineSpacing();
        EXPECT_LE(lines, row.maxLines) << label->width() << " × " << label->height();
        EXPECT_LE(label->width(), MessageBoxWidth::readingWidth + 40);
        box.close();
    }
}

} // namespace
