// Real key presses (XTest) in an editor window on a real X server: the key table sees the key's
// level-0 symbol, acts once, and the menus' own shortcuts never fire a second time.
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/SerialQueue.h"
#include "Platform/SyntheticInput.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace EditorWindowKeysX11TestLocal {

// Places of keys on the keyboard (virtual key codes).
constexpr quint32 keyA = 0;
constexpr quint32 keyZ = 6;
constexpr quint32 keyC = 8;
constexpr quint32 keyEqual = 24;
constexpr quint32 keyBackspace = 51;
constexpr quint32 keyEscape = 53;

bool focused(EditorWindowController* editor)
{
    return QApplication::activeWindow() == editor->window();
}

Annotation square(double x)
{
    Annotation annotation(AnnotationKind::rect);
    annotation.id = QUuid::createUuid();
    annotation.rect = QRectF(x, 10, 30, 30);
    return annotation;
}

// Real key presses into editors of this process; copies are counted, toasts dropped, and every
// editor is gone again at the end.
class EditorWindowKeysX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.isAvailable());
        Kiv::shared().copy = [this](const ShotPtr&) { ++copies; };
        Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
    }

    void TearDown() override
    {
        EditorWindowController::finishClosingJobs();
        TestSupport::drainMainQueue();
        Kiv::shared().copy = {};
        Kiv::shared().toast = {};
        EditorWindowController::resetShared();
    }

    SyntheticInput& input = SyntheticInput::shared();
    int copies = 0;
};

} // namespace EditorWindowKeysX11TestLocal

using EditorWindowKeysX11TestLocal::EditorWindowKeysX11Test;

TEST_F(EditorWindowKeysX11Test, CtrlShiftEqualsZoomsInOnceAndCtrlCCopiesOnceAndCloses)
{
    using namespace EditorWindowKeysX11TestLocal;
    AppSettings::shared().setCloseAfterExport(true);
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return focused(editor); }));
    const double zoom = editor->model().zoom();
    ASSERT_TRUE(input.pressKey(keyEqual, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->model().zoom() > zoom; }));
    TestSupport::drainMainQueue();
    EXPECT_NEAR(editor->model().zoom(), zoom * 1.25, 1e-9);

    ASSERT_TRUE(input.pressKey(keyC, Qt::ControlModifier));
    ASSERT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().isEmpty(); }));
    EXPECT_EQ(copies, 1);
}

// The canvas's own keys (tool letters, Delete, Esc) and the window's table (Ctrl+Z) share one
// window: each key acts once, and Esc only leaves the window once the canvas has no use for it.
TEST_F(EditorWindowKeysX11Test, CanvasKeysAndTableKeysEachActOnce)
{
    using namespace EditorWindowKeysX11TestLocal;
    AppSettings::shared().setEscBehavior(EscBehavior::copyAndClose);
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
    const EditorDocumentPtr document = editor->editorDocument();
    document->add(square(10));
    document->add(square(60));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return focused(editor); }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->canvas().widget()->hasFocus(); }));

    ASSERT_TRUE(input.pressKey(keyA, Qt::NoModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->model().tool() == EditorTool::arrow; }));

    ASSERT_TRUE(input.pressKey(keyZ, Qt::ControlModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->annotations().size() < 2; }));
    TestSupport::drainMainQueue();
    EXPECT_EQ(document->annotations().size(), 1) << "one undo per Ctrl+Z";

    editor->model().setSelection({ document->annotations().first().id });
    ASSERT_TRUE(input.pressKey(keyBackspace, Qt::NoModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return document->annotations().isEmpty(); }));
    ASSERT_TRUE(input.pressKey(keyZ, Qt::ControlModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !document->annotations().isEmpty(); }));

    editor->model().setSelection({ document->annotations().first().id });
    ASSERT_TRUE(input.pressKey(keyEscape, Qt::NoModifier));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->model().selection().isEmpty(); }));
    TestSupport::drainMainQueue();
    EXPECT_EQ(EditorWindowController::openEditors().size(), 1) << "the first Esc only deselects";
    EXPECT_EQ(copies, 0);

    ASSERT_TRUE(input.pressKey(keyEscape, Qt::NoModifier));
    ASSERT_TRUE(TestSupport::waitUntil([] { return EditorWindowController::openEditors().isEmpty(); }));
    EditorWindowController::exportQueue().flush();
    TestSupport::drainMainQueue();
    EXPECT_EQ(copies, 1);
}

// A key held down repeats. A step (zoom, undo) goes on while it is held; a command that hands the
// shot out runs once per press: holding Ctrl+S saved two dozen copies of one shot.
TEST_F(EditorWindowKeysX11Test, AHeldKeyRepeatsStepsButHandsTheShotOutOnce)
{
    using namespace std::chrono_literals;
    using namespace EditorWindowKeysX11TestLocal;
    AppSettings::shared().setCloseAfterExport(false);
    int saves = 0;
    Kiv::shared().saveAsync = [&saves](const ShotPtr&, Kiv::FileCompletion done) {
        ++saves;
        done(std::nullopt);
    };
    EditorWindowController* editor = EditorWindowController::openShot(EditorFixtures::makeShot(400, 300));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return focused(editor); }));

    struct Row {
        const char* name;
        QStringList keys;
        const int* count;
    };
    const Row once[] = {
        { "Ctrl+S", { "ctrl", "s" }, &saves },
        { "Ctrl+Shift+C", { "ctrl", "shift", "c" }, &copies },
    };
    for (const Row& row : once) {
        SCOPED_TRACE(row.name);
        const int before = *row.count;
        // Past the server's repeat delay (660 ms), so that the key repeats a dozen times.
        ASSERT_TRUE(TestDesktop::holdKeys(row.keys, 1200ms));
        EditorWindowController::exportQueue().flush();
        TestSupport::drainMainQueue();
        EXPECT_EQ(*row.count, before + 1);
    }

    // A busy program may read a repeat's release before its press: Qt then gives both as real.
    // They still share the server's timestamp; a second press of a person's does not.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const auto send = [focus](QEvent::Type type, quint64 time) {
        QKeyEvent event(type, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
        event.setTimestamp(time);
        QApplication::sendEvent(focus, &event);
    };
    const int before = saves;
    send(QEvent::KeyPress, 1000);
    send(QEvent::KeyRelease, 1660);
    send(QEvent::KeyPress, 1660);
    send(QEvent::KeyRelease, 1700);
    send(QEvent::KeyPress, 1700);
    send(QEvent::KeyRelease, 1800);
    EditorWindowController::exportQueue().flush();
    TestSupport::drainMainQueue();
    EXPECT_EQ(saves, before + 1) << "a repeat read as a release and a press";
    send(QEvent::KeyPress, 2100);
    send(QEvent::KeyRelease, 2180);
    EditorWindowController::exportQueue().flush();
    TestSupport::drainMainQueue();
    EXPECT_EQ(saves, before + 2) << "pressed again";

    const double zoom = editor->model().zoom();
    ASSERT_TRUE(TestDesktop::holdKeys({ "ctrl", "shift", "equal" }, 1200ms));
    TestSupport::drainMainQueue();
    EXPECT_GT(editor->model().zoom(), zoom * 1.25 * 1.25) << "zooming goes on while the key is held";
    Kiv::shared().saveAsync = {};
}
