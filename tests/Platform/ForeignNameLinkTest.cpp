#include "Platform/ForeignNameLink.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A name in another encoding is reached through a link; the same name always gives the same link,
// since a launch and the running instance read the same message apart and must name one file.
TEST(ForeignNameLink, TheSamePathGivesTheSameLinkToItsFile)
{
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    QTemporaryDir files;
    const QByteArray folder = QFile::encodeName(files.path());
    const QByteArray latin = folder + "/caf\xe9.png";
    const QByteArray other = folder + "/na\xefve.png";
    for (const QByteArray& path : { latin, other }) {
        // Qt cannot name the file either, so it is made through the system's own call.
        FILE* made = std::fopen(path.constData(), "wb");
        ASSERT_TRUE(made);
        std::fputs(path.constData(), made);
        std::fclose(made);
    }

    const std::optional<QString> first = ForeignNameLink::reachable(latin);
    const std::optional<QString> again = ForeignNameLink::reachable(latin);
    const std::optional<QString> second = ForeignNameLink::reachable(other);
    ASSERT_TRUE(first && again && second);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->endsWith(QStringLiteral("/café.png"))) << first->toStdString();
    EXPECT_EQ(TestSupport::readFile(*first), latin);
    EXPECT_EQ(TestSupport::readFile(*second), other);
    // A name Qt reads back unchanged needs no link.
    EXPECT_EQ(ForeignNameLink::reachable(folder + "/plain.png"), QFile::decodeName(folder + "/plain.png"));
    qunsetenv("XDG_CACHE_HOME");
}

} // namespace
