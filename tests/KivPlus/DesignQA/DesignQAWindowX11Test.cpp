// The design QA window on a real X server: a design on the clipboard, the tool opened from the
// editor's extra-tools menu, and Ctrl+Return held as a person does puts the findings on the shot.
#include "KivPlus/DesignQA/DesignQAModel.h"
#include "KivPlus/DesignQA/DesignQAView.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/KivPlus.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

namespace DesignQAWindowX11TestLocal {

QImage page(QRect block)
{
    QImage image = PlusFixtures::solid(600, 400, Qt::white);
    QPainter painter(&image);
    // Ten marks per row, at x = 20 to 560, equal in design and shot, so that the page aligns at no
    // offset and just the block differs.
    for (int x = 20; x < 580; x += 60) {
        painter.fillRect(QRect(x, 20, 30, 30), QColor(40, 40, 160));
        painter.fillRect(QRect(x, 350, 30, 25), QColor(160, 40, 40));
    }
    painter.fillRect(block, Qt::black);
    return image;
}

} // namespace DesignQAWindowX11TestLocal

TEST(DesignQAWindowX11Test, ClipboardDesignFromTheMenuAndCtrlReturnPutsFindingsOnTheShot)
{
    using namespace DesignQAWindowX11TestLocal;
    Lang::shared().setCurrent(AppLanguage::en);
    std::vector<QString> toasts;
    Kiv::shared().toast
        = [&toasts](const QString& title, std::optional<QString>, KivMood) { toasts.push_back(title); };
    // Has to run before the extra menu is read below, since it adds the kiv.qa row.
    DesignQAView::registerTool();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The design has its block at x = 200 and the shot at 206, so the expected shift is 6 px.
    page(QRect(200, 150, 80, 60)).save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    // Set before the tool opens, because the design is picked as the window is built.
    QGuiApplication::clipboard()->setMimeData(data);

    const auto shot = std::make_shared<Shot>(page(QRect(206, 150, 80, 60)), 1.0);
    EditorWindowController* editor = EditorWindowController::present(EditorDocument::create(shot));
    // On X11 a window becomes active some time after it is shown, so the test waits instead of
    // checking once.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == editor->window(); }));
    const int before = static_cast<int>(editor->editorDocument()->annotations().size());

    // The extra-tools menu's row, as a click on it runs it.
    bool found = false;
    // Runs the item's action with the editor as its argument; the menu itself is not opened.
    for (const EditorHookItem& item : KivPlus::extraMenuItems()) {
        if (item.id == QLatin1String("kiv.qa")) {
            found = true;
            item.action(*editor);
        }
    }
    ASSERT_TRUE(found);
    ASSERT_EQ(PlusWindow::openWindows().size(), 1);
    PlusWindow* window = PlusWindow::openWindows().constFirst();
    auto* view = qobject_cast<DesignQAView*>(window->content());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->model().designName(), QStringLiteral("Image on the clipboard"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !view->model().busy(); }, std::chrono::seconds(10)));
    // The blocks cover 200 to 279 and 206 to 285, so the strips 200 to 205 and 280 to 285 differ.
    ASSERT_EQ(view->model().regions().size(), 2u);
    // The keys go to the window that has the focus. Sent too early, they would reach the editor
    // instead.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));

    ASSERT_TRUE(TestDesktop::holdKeys({ QStringLiteral("ctrl"), QStringLiteral("Return") }));
    // Putting the findings on the shot also closes the tool window, so neither window nor view may
    // be used from here on. The editor stays open and holds the result.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return PlusWindow::openWindows().isEmpty(); }));
    const QList<Annotation> added = editor->editorDocument()->annotations().mid(before);
    // The placed design, then box, counter and caption for each of the two moved edges.
    ASSERT_EQ(added.size(), 7);
    EXPECT_EQ(added[0].kind, AnnotationKind::image);
    EXPECT_EQ(added[3].text, QStringLiteral("Δx 6 · Δy 0 px"));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), QStringLiteral("2 regions differ"));

    // Removes the handler, which refers to a local vector.
    Kiv::shared().toast = {};
    // Replaces the shared tools with a fresh object, so the tool registered above does not carry
    // over into later tests.
    PlusTools::shared() = PlusTools {};
    PlusEditors::closeAll();
}
