// The device-frames window's panel drives the model: detection against chosen devices, the layout
// hint, and opening the composed image in a new editor.
#include "KivPlus/Frames/DeviceFramesView.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Frames/FramesModel.h"
#include "KivPlus/Frames/FramesRow.h"
#include "KivPlus/Kit/PlusSwitchRow.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QShortcut>
#include <gtest/gtest.h>

TEST(DeviceFramesViewGuiTest, DetectionAndChosenDevices)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // A 2048 × 2732 image is detected as a tablet, the kind that the test later expects back.
    EditorWindowController* editor = PlusEditors::open(2048, 2732, 2);
    DeviceFramesView view(*editor, {});
    FramesModel& model = view.model();
    EXPECT_EQ(model.settings().device, DeviceKind::tablet);
    const QList<FramesRow*> rows = view.findChildren<FramesRow*>();
    ASSERT_EQ(rows.size(), 12) << "six devices, six sizes";
    // The rows come in the order they are found in the window: indexes 0 to 5 are devices, with
    // the tablet at 3 and the laptop at 4, and the output sizes start at 6.
    rows[4]->click(); // laptop
    EXPECT_EQ(model.settings().device, DeviceKind::laptop);
    EXPECT_FALSE(model.settings().autoDevice) << "choosing a device turns detection off";
    EXPECT_TRUE(rows[4]->isChosen());
    EXPECT_FALSE(rows[3]->isChosen());
    rows[6 + 1]->click(); // App Store 6.7
    EXPECT_EQ(model.settings().output, StoreSize::appStorePhone);
    EXPECT_TRUE(rows[7]->isChosen());
    const QList<PlusSwitchRow*> switches = view.findChildren<PlusSwitchRow*>();
    ASSERT_FALSE(switches.isEmpty());
    // Emitting the signal runs the connected handler without a mouse event. The image has not
    // changed, so detection arrives at the tablet again and the chosen row follows.
    emit switches.first()->toggled(true);
    EXPECT_EQ(model.settings().device, DeviceKind::tablet) << "back to the detected kind";
    EXPECT_TRUE(rows[3]->isChosen());
    // Open editors are kept in a list shared by the process, and another test here counts that
    // list exactly.
    PlusEditors::closeAll();
}

TEST(DeviceFramesViewGuiTest, LayoutHint)
{
    Lang::shared().setCurrent(AppLanguage::en);
    EXPECT_EQ(DeviceFramesView::layoutHint(false),
        QStringLiteral("Open other shots in the editor to fill the side devices."));
    EXPECT_EQ(DeviceFramesView::layoutHint(true), QStringLiteral("Side devices use the other open shots."));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(
        DeviceFramesView::layoutHint(true), QStringLiteral("Hai máy bên lấy ảnh đang mở ở editor khác."));
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(DeviceFramesViewGuiTest, CtrlReturnOpensTheComposedImageAndCloses)
{
    EditorWindowController* editor = PlusEditors::open(400, 300);
    int closes = 0;
    // The callback only counts, so the view survives its first close and can be used again for
    // Escape below.
    DeviceFramesView view(*editor, [&closes] { ++closes; });
    // The shortcuts are found by key and activated directly, so the test does not depend on
    // keyboard focus.
    for (QShortcut* shortcut : view.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_Return))
            emit shortcut->activated();
    }
    EXPECT_EQ(closes, 1);
    // One editor is the source and the other holds the composed image. ASSERT guards the use of
    // the last entry below.
    ASSERT_EQ(EditorWindowController::openEditors().size(), 2);
    const EditorWindowController* opened = EditorWindowController::openEditors().last();
    EXPECT_GT(opened->editorDocument()->shot()->image.width(), 400) << "the framed image";
    for (QShortcut* shortcut : view.findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            emit shortcut->activated();
    }
    // Escape asks for one more close, on top of the one already made by Ctrl+Return.
    EXPECT_EQ(closes, 2);
    PlusEditors::closeAll();
}
