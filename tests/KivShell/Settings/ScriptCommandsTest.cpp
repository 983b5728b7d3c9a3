#include "KivShell/Settings/ScriptCommands.h"
#include "KivKit/Language/Lang.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ScriptCommands, NamesAndExactContent)
{
    // The scheme is dropped and both the slash and the equals sign become dashes, so
    // grab/delayed=10 gives grab-delayed-10.
    EXPECT_EQ(
        ScriptCommands::slug(QStringLiteral("vantle://grab/delayed=10")), QStringLiteral("grab-delayed-10"));
    EXPECT_EQ(ScriptCommands::fileName(QStringLiteral("vantle://ocr/table")),
        QStringLiteral("vantle-ocr-table.sh"));
    // The title is expected as UTF-8 bytes: ẹ takes three (e1 ba b9) and â two (c3 a2).
    EXPECT_EQ(
        ScriptCommands::content(QStringLiteral("vantle://grab/delayed=10"), QStringLiteral("Hẹn 10 giây")),
        QByteArray("#!/bin/bash\n"
                   "# @raycast.schemaVersion 1\n"
                   "# @raycast.title Vantle: H\xe1\xba\xb9n 10 gi\xc3\xa2y\n"
                   "# @raycast.mode silent\n"
                   "# @raycast.packageName Vantle\n"
                   "xdg-open \"vantle://grab/delayed=10\"\n"));
}

TEST(ScriptCommands, InstallingTwiceLeavesTenExecutableScripts)
{
    Lang::shared().setCurrent(AppLanguage::en);
    QTemporaryDir data;
    const QString folder = ScriptCommands::folder(data.path());
    TestSupport::writeFile(folder + QStringLiteral("/mine.sh"), "echo mine\n");
    // The second round meets the files of the first and must still report ten written and no
    // failures.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ScriptCommands::Result result = ScriptCommands::install(data.path());
        EXPECT_FALSE(result.folderFailed);
        EXPECT_TRUE(result.failures.isEmpty());
        EXPECT_EQ(result.written.size(), 10);
    }
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names.size(), 11); // the ten and the user's own file, left alone
    names.removeAll(QStringLiteral("mine.sh"));
    // Sorted by name, as entryList returned them: vantle-ocr-table.sh precedes vantle-ocr.sh
    // because a dash sorts before a dot.
    const QStringList expected { QStringLiteral("vantle-grab-area.sh"),
        QStringLiteral("vantle-grab-delayed-10.sh"), QStringLiteral("vantle-grab-fullscreen.sh"),
        QStringLiteral("vantle-grab-repeat.sh"), QStringLiteral("vantle-grab-scrolling.sh"),
        QStringLiteral("vantle-grab-window.sh"), QStringLiteral("vantle-load-clipboard.sh"),
        QStringLiteral("vantle-ocr-table.sh"), QStringLiteral("vantle-ocr.sh"),
        QStringLiteral("vantle-search.sh") };
    EXPECT_EQ(names, expected);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(folder + u'/' + name).constData(), &info), 0);
        // The mask drops the file type but keeps setuid, setgid and sticky, so those must be off
        // as well.
        EXPECT_EQ(info.st_mode & 07777, 0755u);
    }
    EXPECT_EQ(TestSupport::readFile(folder + QStringLiteral("/vantle-ocr.sh")),
        ScriptCommands::content(QStringLiteral("vantle://ocr"), QStringLiteral("Grab text")));
    EXPECT_EQ(TestSupport::readFile(folder + QStringLiteral("/mine.sh")), QByteArray("echo mine\n"));
}

TEST(ScriptCommands, AnUnwritableFolderIsReported)
{
    QTemporaryDir data;
    // A file where the folder should be.
    TestSupport::writeFile(ScriptCommands::folder(data.path()), "not a folder");
    const ScriptCommands::Result blocked = ScriptCommands::install(data.path());
    EXPECT_TRUE(blocked.folderFailed);
    EXPECT_TRUE(blocked.written.isEmpty());

    QTemporaryDir other;
    const QString folder = ScriptCommands::folder(other.path());
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and execute without write: the folder exists and can be entered, but no file can be
    // created in it.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    // Permission bits do not stop root, so the failure cannot be provoked; the blocked case above
    // has already been checked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const AppLanguage language = Lang::shared().current();
    Lang::shared().setCurrent(AppLanguage::vi);
    const ScriptCommands::Result readOnly = ScriptCommands::install(other.path());
    // Put back before the checks, so an ASSERT that ends the test early does not leave Vietnamese
    // set for later ones.
    Lang::shared().setCurrent(language);
    EXPECT_FALSE(readOnly.folderFailed);
    // Fatal, because first() below needs a list that is not empty.
    ASSERT_EQ(readOnly.failures.size(), 10);
    EXPECT_TRUE(readOnly.written.isEmpty());
    // The reason in the interface language, as every other failed write gives it.
    EXPECT_TRUE(readOnly.failures.first().endsWith(QStringLiteral(": Không có quyền ghi")))
        << readOnly.failures.first().toStdString();
}

} // namespace
