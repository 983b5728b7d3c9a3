// The GIF window on a real X server: opened by the editor's own "GIF before / after" action,
// Ctrl+Return held as a person does writes the GIF into the save folder and closes the window.
#include "KivPlus/GIF/GifModel.h"
#include "KivPlus/GIF/GifView.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Opens the GIF window through the editor's hook, sends it real key presses and waits for it to
// close. The tool is registered and the hooks are filled before the hook is used. Key presses go
// to the active window, so the test waits for activation before it sends them. The window closing
// is the sign that the save is over, and only then are the toast and the file checked.
TEST(GifWindowX11Test, CtrlReturnWritesTheGifAndCloses)
{
    Lang::shared().setCurrent(AppLanguage::en);
    QTemporaryDir folder;
    AppSettings::shared().setSaveFolderPath(folder.path());
    std::vector<QString> toasts;
    Kiv::shared().toast
        = [&toasts](const QString& title, std::optional<QString>, KivMood) { toasts.push_back(title); };
    GifView::registerTool();
    KivPlus::fillHooks();
    EditorWindowController* editor = PlusEditors::open(640, 400, 2);
    editor->window()->setWindowTitle(QStringLiteral("Checkout"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == editor->window(); }));
    ASSERT_TRUE(EditorHooks::shared().gifBeforeAfter);
    EditorHooks::shared().gifBeforeAfter(*editor);
    ASSERT_EQ(PlusWindow::openWindows().size(), 1);
    PlusWindow* window = PlusWindow::openWindows().constFirst();
    auto* view = qobject_cast<GifView*>(window->content());
    ASSERT_TRUE(view);
    // An empty hook lets the save finish without revealing the file.
    view->model().reveal = {};
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));

    ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("ctrl"), QStringLiteral("Return") }));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return PlusWindow::openWindows().isEmpty(); }, std::chrono::seconds(20)));
    // Stops here if no toast came, since back() on an empty vector is undefined.
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), QStringLiteral("GIF saved"));
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Checkout before-after.gif"));
    EXPECT_TRUE(TestSupport::readFile(file).startsWith("GIF89a"));

    // The callback refers to the local list, so it is dropped before the test returns. The tools
    // and hooks are shared too and go back to empty for later tests.
    Kiv::shared().toast = {};
    PlusTools::shared() = PlusTools {};
    EditorHooks::shared() = EditorHooks {};
    PlusEditors::closeAll();
}
