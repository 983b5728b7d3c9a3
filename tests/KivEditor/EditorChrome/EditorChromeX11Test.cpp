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
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QImageReader>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

namespace EditorChromeX11TestLocal {

// Runs xdotool with the arguments while the event loop goes on (a drag runs a loop of its own).
bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted())
        return false;
    TestSupport::waitUntil(
        [&tool] { return tool.state() == QProcess::NotRunning; }, std::chrono::seconds(10));
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

QStringList at(const QPoint& point)
{
    return { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()) };
}

// A double click on the name: the rename field opens with the keyboard focus.
bool openField(EditorTitleName* name, const QPoint& centre)
{
    return xdotool(at(centre) << QStringLiteral("click") << QStringLiteral("--repeat") << QStringLiteral("2")
                              << QStringLiteral("--delay") << QStringLiteral("60") << QStringLiteral("1"))
        && TestSupport::waitUntil([name] { return name->field()->hasFocus(); });
}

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
    ASSERT_TRUE(xdotool({ QStringLiteral("type"), QStringLiteral("Other") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !editor->model().renaming(); }));
    EXPECT_EQ(editor->window()->windowTitle(), original);
    EXPECT_TRUE(editor->window()->isVisible()) << "Esc in the field is not the window's Esc";

    ASSERT_TRUE(openField(name, centre));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("type"), QStringLiteral(" Report:1 ") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !editor->model().renaming(); }));
    EXPECT_EQ(editor->window()->windowTitle(), QStringLiteral("Report-1"));
    EXPECT_TRUE(editor->canvas().widget()->hasFocus()) << "keys go to the canvas again";
}

TEST_F(EditorChromeX11Test, DraggingTheTileIntoAnotherProgramHandsOverAPngAndCloses)
{
    using namespace EditorChromeX11TestLocal;
    QProcess target;
    QByteArray output;
    target.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(
        &target, &QProcess::readyReadStandardOutput, [&] { output += target.readAllStandardOutput(); });
    target.start(QStringLiteral(DROP_TARGET), { QStringLiteral("accept") });
    ASSERT_TRUE(target.waitForStarted());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return output.contains("ready\n"); }, std::chrono::seconds(10)));
    editor->window()->activateWindow();
    editor->window()->raise();
    TestSupport::drainMainQueue();

    DragTile* tile = title()->dragTile();
    const QPoint start = tile->mapToGlobal(tile->rect().center());
    // A press that moves 3 px or less is a click: nothing leaves.
    ASSERT_TRUE(
        xdotool(at(start) << QStringLiteral("mousedown") << QStringLiteral("1") << at(start + QPoint(2, 2))
                          << QStringLiteral("mouseup") << QStringLiteral("1")));
    EXPECT_TRUE(recorded.isEmpty());

    QPointer<EditorWindow> window = editor->window();
    QStringList drag = at(start) << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 8; ++step)
        drag << at(start + (QPoint(250, 250) - start) * step / 8) << QStringLiteral("sleep")
             << QStringLiteral("0.05");
    drag << at(QPoint(252, 252)) << QStringLiteral("sleep") << QStringLiteral("0.2")
         << QStringLiteral("mouseup") << QStringLiteral("1");
    xdotool(drag);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return output.contains("drop\n") && !window; }, std::chrono::seconds(8)))
        << output.constData();
    ASSERT_EQ(recorded.size(), 1) << "the dragged shot is in the history";
    QString url;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("url "))
            url = QString::fromUtf8(line.mid(4));
    const QString file = QUrl(url).toLocalFile();
    EXPECT_TRUE(file.contains(QStringLiteral("/KivEditor-"))) << output.constData();
    EXPECT_EQ(QImageReader(file).format(), QByteArray("png"));
    target.waitForFinished(3000);
}
