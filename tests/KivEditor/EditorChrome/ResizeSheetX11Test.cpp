// The resize sheet driven by real keys on a real X server: the editor's resize key opens it on a
// 144-dpi image, typed digits fill the focused Width field and Return resizes the image.
#include "KivEditor/EditorChrome/ResizeSheetView.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "Platform/SyntheticInput.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ResizeSheetX11TestLocal {

// Places of keys on the keyboard (virtual key codes).
constexpr quint32 keyI = 34;
constexpr quint32 key3 = 20;
constexpr quint32 key6 = 22;
constexpr quint32 key0 = 29;
constexpr quint32 keyReturn = 36;
constexpr quint32 keyEscape = 53;

// Null both before the sheet opens and after it closes, since the active window is then the editor
// or nothing, so one helper serves both waits.
ResizeSheetView* openSheet()
{
    return qobject_cast<ResizeSheetView*>(QApplication::activeWindow());
}

} // namespace ResizeSheetX11TestLocal

TEST(ResizeSheetX11Test, ResizeKeyDigitsAndReturnResizeA144DpiImage)
{
    using namespace ResizeSheetX11TestLocal;
    SyntheticInput& input = SyntheticInput::shared();
    ASSERT_TRUE(input.isAvailable());
    Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
    // The sheet is reached through this static hook, so it has to be set before the resize key is
    // pressed.
    EditorWindowController::resizeSheet
        = [](EditorWindowController& editor) { ResizeSheetView::present(editor); };

    QTemporaryDir folder;
    QImage image(1440, 900, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    // 144 dpi: two pixels a point.
    image.setDotsPerMeterX(5669);
    // 144 / 0.0254 = 5669.3 dots per metre, stored as the whole number 5669; the scale of 2
    // asserted below comes from it.
    image.setDotsPerMeterY(5669);
    const QString file = folder.filePath("wide.png");
    ASSERT_TRUE(image.save(file));
    EditorWindowController* editor = EditorWindowHarness::openImageFile(file);
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->editorDocument()->shot()->scale, 2);
    // Real key presses go to the window that has the focus, so none may be sent before the editor
    // is active.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == editor->window(); }));

    // Esc leaves the image as it is.
    ASSERT_TRUE(input.pressKey(keyI, Qt::ControlModifier | Qt::AltModifier));
    ASSERT_TRUE(TestSupport::waitUntil([] { return openSheet() != nullptr; }));
    // 1440 pixels at scale 2 are 720 points.
    EXPECT_EQ(openSheet()->widthField()->text(), "720");
    ASSERT_TRUE(input.pressKey(keyEscape, Qt::NoModifier));
    ASSERT_TRUE(TestSupport::waitUntil([] { return openSheet() == nullptr; }));
    EXPECT_EQ(editor->editorDocument()->base().size(), QSize(1440, 900));

    // A null sheet can also mean that no window is active yet, so the editor itself must be active
    // again before the second key press.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == editor->window(); }));
    ASSERT_TRUE(input.pressKey(keyI, Qt::ControlModifier | Qt::AltModifier));
    ASSERT_TRUE(TestSupport::waitUntil([] { return openSheet() != nullptr; }));
    for (quint32 key : { key3, key6, key0 })
        ASSERT_TRUE(input.pressKey(key, Qt::NoModifier));
    // 360 × 900 / 1440 = 225. Waiting for this height proves that all three digits have arrived
    // before Return is sent.
    ASSERT_TRUE(
        TestSupport::waitUntil([] { return openSheet() && openSheet()->heightField()->text() == "225"; }));
    ASSERT_TRUE(input.pressKey(keyReturn, Qt::NoModifier));
    // 360 × 225 points at scale 2 give 720 × 450 pixels.
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return editor->editorDocument()->base().size() == QSize(720, 450); }));

    for (EditorWindowController* open : EditorWindowController::openEditors()) {
        open->setDeliveredTick(open->modelTick());
        open->window()->closeDecided = true;
        open->window()->close();
    }
    EditorWindowController::finishClosingJobs();
    TestSupport::drainMainQueue();
    EditorWindowController::resetShared();
    // The hooks outlive the test, so they are emptied to keep its lambdas from running in a later
    // test of the same process.
    EditorWindowController::resizeSheet = {};
    Kiv::shared().toast = {};
}
