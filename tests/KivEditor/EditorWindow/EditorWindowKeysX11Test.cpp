// Real key presses (XTest) in an editor window on a real X server: the key table sees the key's
// level-0 symbol, acts once, and the menus' own shortcuts never fire a second time.
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"

#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/SerialQueue.h"
#include "Platform/SyntheticInput.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace EditorWindowKeysX11TestLocal {

// Places of keys on the keyboard (virtual key codes).
constexpr quint32 keyC = 8;
constexpr quint32 keyEqual = 24;

bool focused(EditorWindowController* editor)
{
    return QApplication::activeWindow() == editor->window();
}

} // namespace EditorWindowKeysX11TestLocal

TEST(EditorWindowKeysX11Test, CtrlShiftEqualsZoomsInOnceAndCtrlCCopiesOnceAndCloses)
{
    using namespace EditorWindowKeysX11TestLocal;
    SyntheticInput& input = SyntheticInput::shared();
    ASSERT_TRUE(input.isAvailable());
    int copies = 0;
    Kiv::shared().copy = [&](const ShotPtr&) { ++copies; };
    Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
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
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    Kiv::shared().copy = {};
    Kiv::shared().toast = {};
    EditorWindowController::resetShared();
}
