// Paths from outside handed to the real program: a FIFO, a link to /dev/zero, a link loop, a
// 16000² PNG and a PNG cut short, each given to a running instance as a file to open, and each
// standing where the program reads at start (its settings file, the steps draft). The program
// answers the next launch at once, says in the interface language why a file did not open, and
// stays small but for a picture the user opened, which it holds once.
#include "HostileFiles.h"
#include "Platform/UserDefaults.h"
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

// A launch that asks nothing of the program: whether the running one took it within `limit`.
bool answersWithin(VantleTest::AppUnderTest& vantle, qint64 limit, qint64* took)
{
    QElapsedTimer timer;
    timer.start();
    const bool answered = vantle.handOver({ QStringLiteral("vantle://no-such-route") });
    *took = timer.elapsed();
    return answered && *took < limit;
}

// Starts the program and waits until it listens for later launches.
bool startListening(VantleTest::AppUnderTest& vantle, const QProcessEnvironment& environment = {})
{
    if (!vantle.start({}, environment))
        return false;
    const QString socket = vantle.runtimePath() + QStringLiteral("/vantle.socket");
    return TestSupport::waitUntil([&] { return QFileInfo::exists(socket); }, std::chrono::seconds(60));
}

bool toastSays(const QString& title)
{
    return TestSupport::waitUntil(
        [&] {
            for (const VantleTest::ProgramWindow& window : VantleTest::visibleProgramWindows()) {
                if (VantleTest::windowName(window.id) == title)
                    return true;
            }
            return false;
        },
        std::chrono::seconds(30));
}

} // namespace

struct Language {
    const char* code;
    QString couldNotOpen;
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.code;
}

class HandedFiles : public ::testing::TestWithParam<Language> { };

TEST_P(HandedFiles, NeverHoldTheRunningInstance)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    const Language& language = GetParam();
    UserDefaults::standard().setString(QStringLiteral("ui.language"), QString::fromLatin1(language.code));
    QTemporaryDir folder;
    QList<HostileFile> files = HostileFiles::make(folder.path());
    // The picture the user may open goes last: it is held from then on.
    std::stable_partition(files.begin(), files.end(),
        [](const HostileFile& file) { return !file.kind.contains(QStringLiteral("16000")); });
    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(startListening(vantle));
    const qint64 pid = vantle.process().processId();
    for (const HostileFile& file : files) {
        SCOPED_TRACE(file.kind.toStdString());
        const bool opens = file.kind.contains(QStringLiteral("16000"));
        ASSERT_TRUE(vantle.handOver({ file.path }));
        qint64 took = 0;
        EXPECT_TRUE(answersWithin(vantle, 1000, &took)) << "the next launch took " << took << " ms";
        if (opens) {
            // A gigabyte as the editor holds it: opened, and held once.
            EXPECT_TRUE(VantleTest::onlyEditorWindow(std::chrono::seconds(100)));
            EXPECT_LT(residentMegabytes(pid), 300 + 16000.0 * 16000 * 4 / 1024 / 1024);
        } else {
            EXPECT_TRUE(toastSays(language.couldNotOpen));
            EXPECT_LT(residentMegabytes(pid), 300);
        }
    }
    vantle.stop();
    UserDefaults::standard().remove(QStringLiteral("ui.language"));
}

INSTANTIATE_TEST_SUITE_P(OutsideFilesEndToEndX11Test, HandedFiles,
    ::testing::Values(Language { "en", QStringLiteral("Could not open the image") },
        Language { "vi", QStringLiteral("Không mở được ảnh") }),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.code); });

// The same kinds where the program reads at start: its settings file, the steps draft's manifest
// and a step's picture. It starts, answers, and stays small.
struct Road {
    const char* name;
    QString file; // relative to the private home
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

class FilesReadAtStart : public ::testing::TestWithParam<Road> { };

TEST_P(FilesReadAtStart, NeverHoldTheProgram)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    const Road& road = GetParam();
    QTemporaryDir source;
    const QList<HostileFile> files = HostileFiles::make(source.path());
    for (const HostileFile& file : files) {
        SCOPED_TRACE(file.kind.toStdString());
        QTemporaryDir home;
        const QString at = home.filePath(road.file);
        QDir().mkpath(QFileInfo(at).absolutePath());
        QFile::setPermissions(home.filePath(QStringLiteral("data/Vantle")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (road.file.endsWith(QStringLiteral(".png"))) {
            TestSupport::writeFile(QFileInfo(at).absolutePath() + QStringLiteral("/draft.json"),
                R"({"entries":[{"file":"step-000.png","scale":1,"text":"","context":{}}]})");
        }
        // A link stays a link, a FIFO a FIFO: each is made again at the road's own name.
        const QFileInfo made(file.path);
        if (made.isSymLink())
            QFile::link(made.symLinkTarget() == file.path ? at : made.symLinkTarget(), at);
        else if (file.kind.contains(QStringLiteral("FIFO")))
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::copy(file.path, at));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        VantleTest::AppUnderTest vantle;
        ASSERT_TRUE(startListening(vantle, environment));
        qint64 took = 0;
        EXPECT_TRUE(answersWithin(vantle, 1000, &took)) << "a launch took " << took << " ms";
        EXPECT_LT(residentMegabytes(vantle.process().processId()), 300);
        vantle.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(OutsideFilesEndToEndX11Test, FilesReadAtStart,
    ::testing::Values(Road { "settings", QStringLiteral("config/Vantle/defaults.json") },
        Road { "stepsManifest", QStringLiteral("data/Vantle/StepsDraft/draft.json") },
        Road { "stepsPicture", QStringLiteral("data/Vantle/StepsDraft/step-000.png") }),
    [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });
