// The device-frames window on a real X server: opened from the extra-tools menu, "App Store 6,7″"
// chosen with a click, and Save PNG writes exactly 1290 × 2796 at 72 dpi into the save folder.
#include "KivPlus/Frames/DeviceFramesView.h"
#include "KivPlus/Frames/FramesModel.h"
#include "KivPlus/Frames/FramesRow.h"

#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DeviceFramesX11Test, SavePngAtAppStoreSixSevenWritesItsExactSize)
{
    Lang::shared().setCurrent(AppLanguage::en);
    QTemporaryDir folder;
    // Saving goes to a temporary folder of its own, which is why exactly one file can be expected
    // there at the end.
    AppSettings::shared().setSaveFolderPath(folder.path());
    std::vector<QString> toasts;
    // The handler keeps a reference to the local list, so it has to be removed before the test
    // returns.
    Kiv::shared().toast
        = [&toasts](const QString& title, std::optional<QString>, KivMood) { toasts.push_back(title); };
    DeviceFramesView::registerTool();
    EditorWindowController* editor = PlusEditors::open(1179, 2556, 3);
    // On a real X server a window becomes active some time after it is shown, so each step waits
    // for its effect before going on.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == editor->window(); }));
    // The tool is started through its menu entry's action, found by id, so its registration is
    // exercised as well.
    for (const EditorHookItem& item : KivPlus::extraMenuItems()) {
        if (item.id == QLatin1String("kiv.frames"))
            item.action(*editor);
    }
    ASSERT_EQ(PlusWindow::openWindows().size(), 1);
    PlusWindow* window = PlusWindow::openWindows().constFirst();
    auto* view = qobject_cast<DeviceFramesView*>(window->content());
    ASSERT_TRUE(view);
    view->model().reveal = {};
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));

    // Click the size row and the button as a person does.
    FramesRow* appStore = nullptr;
    // The row is found by the start of its label, which is independent of the order of rows and of
    // the rest of the text.
    for (FramesRow* row : view->findChildren<FramesRow*>()) {
        if (row->text().startsWith(QStringLiteral("App Store 6,7")))
            appStore = row;
    }
    ASSERT_TRUE(appStore);
    // Moves the real pointer to the widget's centre in screen coordinates and presses the first
    // button, so the event travels through the X server. The result tells whether the command
    // itself worked, not whether the widget reacted.
    const auto click = [](QWidget* widget) {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        return TestDesktop::xdotool({ QStringLiteral("mousemove"), QString::number(at.x()),
            QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
    };
    ASSERT_TRUE(click(appStore));
    // The size must have reached the model before Save PNG is clicked, or the image could be
    // written in another size.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return view->model().settings().output == StoreSize::appStorePhone; }));
    PlusButton* save = nullptr;
    for (PlusButton* button : view->findChildren<PlusButton*>()) {
        if (button->text() == QStringLiteral("Save PNG"))
            save = button;
    }
    ASSERT_TRUE(save);
    ASSERT_TRUE(click(save));
    // The toast signals the end of the save, so the folder is read only after it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.back(), QStringLiteral("Store image saved"));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage written = QImageReader(QDir(folder.path()).filePath(files.first())).read();
    EXPECT_EQ(written.size(), QSize(1290, 2796));
    // 72 dpi is 2834.6 dots per metre, stored as a whole number, so converting back needs a small
    // tolerance.
    EXPECT_NEAR(written.dotsPerMeterX() * 0.0254, 72, 0.5);
    EXPECT_EQ(PlusWindow::openWindows().size(), 1) << "Save PNG leaves the window open";

    window->close();
    // The toast handler and the tool registry are process-wide. Both are reset so that later code
    // neither calls into this test's finished locals nor finds the tool registered.
    Kiv::shared().toast = {};
    PlusTools::shared() = PlusTools {};
    PlusEditors::closeAll();
}
