#include "KivKit/Files/DialogFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A dialog never starts in the working folder: a save folder that is not there yet (before the
// first save) gives the nearest folder above it, a plain file its folder, nothing the home folder.
TEST(DialogFolderTest, StartsAtTheNearestFolderThatExists)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Pictures"))));
    TestSupport::writeFile(root.filePath(QStringLiteral("Pictures/file.png")), "x");
    struct Row {
        const char* name;
        QString wanted;
        QString expected;
    };
    const Row rows[] = {
        { "an existing folder", root.filePath(QStringLiteral("Pictures")),
            root.filePath(QStringLiteral("Pictures")) },
        { "a folder not made yet", root.filePath(QStringLiteral("Pictures/Vantle")),
            root.filePath(QStringLiteral("Pictures")) },
        { "several levels missing", root.filePath(QStringLiteral("Pictures/a/b/c")),
            root.filePath(QStringLiteral("Pictures")) },
        { "a plain file", root.filePath(QStringLiteral("Pictures/file.png")),
            root.filePath(QStringLiteral("Pictures")) },
        { "nothing", QString(), QDir::homePath() },
        { "a relative path", QStringLiteral("Pictures/Vantle"), QDir::homePath() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DialogFolder::start(row.wanted), QDir::cleanPath(row.expected));
    }
}
