// The title bar under a real X server and window manager, driven by xdotool as a user would:
// renaming in place, and dragging the image out into another program.
#include "KivEditor/EditorChrome/DragTile.h"
#include "KivEditor/EditorChrome/EditorRootView.h"
#include "KivEditor/EditorChrome/EditorTitleBar.h"
#include "KivEditor/EditorChrome/EditorTitleName.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QUrl>

#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace EditorChromeX11TestLocal {

QStringList at(const QPoint& point)
{
    return { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) };
}

// A double click on the name: the rename field opens with the keyboard focus.
bool openField(EditorTitleName* name, const QPoint& centre)
{
    return TestDesktop::xdotool(at(centre)
               << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2")
               << QStringLiteral("--delay") << QStringLiteral("60") << QStringLiteral("1"))
        && TestSupport::waitUntil([name] { return name->field()->hasFocus(); });
}

// Another program that takes drops (tests/helpers/DropTarget), and the hand that drags into it.
struct DropTarget {
    QProcess process;
    QByteArray output;
    QPoint centre;
    // Set once the target has seen the drag come in (read on the hand's thread).
    std::shared_ptr<std::atomic<bool>> entered = std::make_shared<std::atomic<bool>>(false);

    bool start()
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            output += process.readAllStandardOutput();
            if (output.contains("enter\n"))
                *entered = true;
        });
        process.start(QStringLiteral(DROP_TARGET), { QStringLiteral("accept") });
        if (!process.waitForStarted()
            || !TestSupport::waitUntil(
                [this] { return output.contains("ready\n"); }, std::chrono::seconds(10)))
            return false;
        // Where the window manager put it.
        QProcess where;
        where.start(QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                QStringLiteral("^Drop target$"), QStringLiteral("getwindowgeometry"),
                QStringLiteral("--shell") });
        where.waitForFinished(10000);
        QMap<QString, int> values;
        for (const QByteArray& line : where.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> pair = line.split('=');
            if (pair.size() == 2)
                values.insert(QString::fromLatin1(pair[0]), pair[1].toInt());
        }
        centre = QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")))
                     .center();
        return values.size() >= 4;
    }
    ~DropTarget()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(3000))
            process.kill();
    }
    // Presses at `start`, drags over the target and lets go there once the target has seen the
    // drag come in. The hand is a thread of its own: while the drag runs, this thread sits in the
    // drag's loop, and a large image takes a while to render before the drag starts.
    void dragFrom(const QPoint& start, const std::function<bool()>& done)
    {
        const auto hand
            = [](const QStringList& arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); };
        auto finished = std::make_shared<std::atomic<bool>>(false);
        std::thread moving([start, over = centre, hand, finished, entered = entered] {
            QStringList press = at(start) << QStringLiteral("mousedown") << QStringLiteral("1");
            for (int step = 1; step <= 8; ++step)
                press << at(start + (over - start) * step / 8) << QStringLiteral("sleep")
                      << QStringLiteral("0.05");
            hand(press);
            // Keeps moving over the target until it has seen the drag (20 s at the most).
            for (int step = 0; step < 400 && !*entered; ++step)
                hand(at(over + QPoint(step % 2, 0)) << QStringLiteral("sleep") << QStringLiteral("0.05"));
            hand(at(over + QPoint(2, 2)) << QStringLiteral("sleep") << QStringLiteral("0.2")
                                         << QStringLiteral("mouseup") << QStringLiteral("1"));
            *finished = true;
        });
        TestSupport::waitUntil([&] { return *finished && done(); }, std::chrono::seconds(30));
        moving.join();
    }
    bool dropped() const { return output.contains("drop\n"); }
    // The local file of the dropped URL.
    QString file() const
    {
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("url "))
                return QUrl(QString::fromUtf8(line.mid(4))).toLocalFile();
        return {};
    }
};

class EditorChromeX11Test : public ::testing::Test {
protected:
    EditorWindowController* editor = nullptr;
    QList<ShotPtr> recorded;

    void SetUp() override
    {
        Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
        Kiv::shared().recordHistory = [this](const ShotPtr& shot) { recorded << shot; };
        AppSettings::shared().setCloseAfterExport(true);
        editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(
            TestSupport::waitUntil([this] { return QApplication::activeWindow() == editor->window(); }));
    }

    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
        Kiv::shared().recordHistory = {};
    }

    EditorTitleBar* title() { return editor->window()->findChild<EditorRootView*>()->titleBar(); }
};

} // namespace EditorChromeX11TestLocal

using EditorChromeX11TestLocal::EditorChromeX11Test;

TEST_F(EditorChromeX11Test, DoubleClickTypeAndReturnRenamesEscKeeps)
{
    using namespace EditorChromeX11TestLocal;
    EditorTitleName* name = title()->titleName();
    const QPoint centre = name->label()->mapToGlobal(name->label()->rect().center());
    const QString original = editor->model().suggestedName();

    ASSERT_TRUE(openField(name, centre));
    ASSERT_TRUE(TestDesktop::xdotool({ QStringLiteral("type"), QStringLiteral("Other") }));
    ASSERT_TRUE(TestDesktop::xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !editor->model().renaming(); }));
    EXPECT_EQ(editor->window()->windowTitle(), original);
    EXPECT_TRUE(editor->window()->isVisible()) << "Esc in the field is not the window's Esc";

    ASSERT_TRUE(openField(name, centre));
    ASSERT_TRUE(TestDesktop::xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(TestDesktop::xdotool({ QStringLiteral("type"), QStringLiteral(" Report:1 ") }));
    ASSERT_TRUE(TestDesktop::xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !editor->model().renaming(); }));
    EXPECT_EQ(editor->window()->windowTitle(), QStringLiteral("Report-1"));
    EXPECT_TRUE(editor->canvas().widget()->hasFocus()) << "keys go to the canvas again";
}

TEST_F(EditorChromeX11Test, DraggingTheTileIntoAnotherProgramHandsOverAPngAndCloses)
{
    using namespace EditorChromeX11TestLocal;
    DropTarget target;
    ASSERT_TRUE(target.start());
    editor->window()->activateWindow();
    editor->window()->raise();
    TestSupport::drainMainQueue();

    DragTile* tile = title()->dragTile();
    const QPoint start = tile->mapToGlobal(tile->rect().center());
    // A press that moves 3 px or less is a click: nothing leaves.
    ASSERT_TRUE(TestDesktop::xdotool(at(start)
        << QStringLiteral("mousedown") << QStringLiteral("1") << at(start + QPoint(2, 2))
        << QStringLiteral("mouseup") << QStringLiteral("1")));
    EXPECT_TRUE(recorded.isEmpty());

    QPointer<EditorWindow> window = editor->window();
    target.dragFrom(start, [&] { return target.dropped() && !window; });
    ASSERT_TRUE(target.dropped() && !window) << target.output.constData();
    ASSERT_EQ(recorded.size(), 1) << "the dragged shot is in the history";
    const QString file = target.file();
    EXPECT_TRUE(file.contains(QStringLiteral("/KivEditor-"))) << target.output.constData();
    EXPECT_EQ(QImageReader(file).format(), QByteArray("png"));
}

// A full 4K shot, whose PNG is larger than one X request: the program it is dropped on gets the
// whole image, never an empty or cut one (a card's large drag data once arrived as 0 bytes).
TEST_F(EditorChromeX11Test, DraggingA4KShotHandsOverTheWholeImage)
{
    using namespace EditorChromeX11TestLocal;
    EditorWindowHarness::closeAllEditors();
    QImage shot(3840, 2160, QImage::Format_RGB32);
    quint32 noise = 777;
    for (int y = 0; y < shot.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = x > 400 && x < 3400
                ? qRgb(int(noise >> 24), int((noise >> 16) & 0xff), int((noise >> 8) & 0xff))
                : qRgb(x % 256, y % 256, 90);
        }
    }
    editor = EditorWindowController::openShot(std::make_shared<Shot>(shot, 1.0));
    ASSERT_TRUE(editor);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return QApplication::activeWindow() == editor->window(); }));
    // The image is large, the window need not be: pressing on it raises it, and it must leave the
    // target in view.
    editor->window()->setGeometry(760, 120, 1100, 760);
    TestSupport::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    DropTarget target;
    ASSERT_TRUE(target.start());
    DragTile* tile = title()->dragTile();
    const QPoint start = tile->mapToGlobal(tile->rect().center());
    ASSERT_GT((target.centre - start).manhattanLength(), 200) << "the target covers the tile";
    QPointer<EditorWindow> window = editor->window();
    target.dragFrom(start, [&] { return target.dropped() && !window; });
    ASSERT_TRUE(target.dropped() && !window) << target.output.constData();
    const QByteArray bytes = TestSupport::readFile(target.file());
    ASSERT_GT(bytes.size(), 16 * 1024 * 1024) << "the PNG is larger than one X request";
    const QImage arrived = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(arrived.size(), shot.size());
    qsizetype differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (arrived.pixel(x, y) != shot.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    for (const QByteArray& line : target.output.split('\n')) {
        if (line.startsWith("type ")) {
            EXPECT_GT(line.split(' ').value(2).toLongLong(), 0)
                << "an offered format arrived empty: " << line.constData();
        }
    }
}
