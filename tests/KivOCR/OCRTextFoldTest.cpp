#include "KivOCR/OCRText.h"

#include <gtest/gtest.h>

TEST(OCRTextFoldTest, MarksAreDroppedAndCaseFoldedWhateverTheScript)
{
    struct Row {
        const char* name;
        QString text;
        QString folded;
    };
    const QChar loneHigh(0xD83D);
    const Row rows[] = {
        { "plain ASCII", QStringLiteral("Your Code: 4821"), QStringLiteral("your code: 4821") },
        { "Vietnamese marks", QString::fromUtf8("Mã Xác Nhận"), QStringLiteral("ma xac nhan") },
        // The stroke of đ is no mark: it stays, only its case folds.
        { "d with stroke", QString::fromUtf8("Đà Nẵng"), QString::fromUtf8("đa nang") },
        { "precomposed and combining alike", QString::fromUtf8("e\xCC\x81") + QString::fromUtf8("\xC3\xA9"),
            QStringLiteral("ee") },
        { "a character outside the first plane is kept", QString::fromUtf8("OK \xF0\x9F\x98\x80"),
            QString::fromUtf8("ok \xF0\x9F\x98\x80") },
        { "a mark outside the first plane is dropped", QString::fromUtf8("A\xF0\x9D\x85\xA7"),
            QStringLiteral("a") },
        { "a lone surrogate reads as the replacement character", QStringLiteral("x") + loneHigh,
            QStringLiteral("x") + QChar(QChar::ReplacementCharacter) },
        { "empty", QString(), QString() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OCRText::fold(row.text), row.folded);
    }
}
