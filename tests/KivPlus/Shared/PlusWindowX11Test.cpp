// A tool window carries the application's menu bar, whose items hold keys of their own (Edit's
// "Paste Image on Top" is Ctrl+V) and stay enabled until their menu is first opened. A key the tool
// binds itself must still do the tool's work when held as a person does, exactly once; the keys it
// does not bind, or binds but has switched off, stay with the bar; a text field keeps the keys it
// edits with.
#include "KivPlus/Shared/PlusWindow.h"

#include "TestDesktop.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace PlusWindowX11TestLocal {

struct Counts {
    int tool = 0;
    int bar = 0;
};

} // namespace PlusWindowX11TestLocal

TEST(PlusWindowX11Test, HeldKeysGoToTheToolBeforeTheMenuBar)
{
    using PlusWindowX11TestLocal::Counts;
    struct Row {
        const char* name;
        QStringList keys;
        QKeySequence toolKey;
        bool toolKeyOn;
        bool focusOnText;
        Counts expected;
    };
    const QKeySequence paste(Qt::CTRL | Qt::Key_V);
    const QKeySequence escape(Qt::Key_Escape);
    const QStringList ctrlV { QStringLiteral("ctrl"), QStringLiteral("v") };
    const Row rows[] = {
        // The tool and the bar both bind Ctrl+V: Qt sees a tie and, left alone, runs neither.
        { "tool key shared with the bar", ctrlV, paste, true, false, { 1, 0 } },
        // Switched off (the design QA once a design is there), the key is the bar's again.
        { "tool key switched off", ctrlV, paste, false, false, { 0, 1 } },
        // A key only the bar holds is untouched.
        { "key only the bar binds", { QStringLiteral("ctrl"), QStringLiteral("d") }, paste, true, false,
            { 0, 1 } },
        // In a text field Ctrl+V pastes text: neither the tool nor the bar takes it.
        { "paste in a text field", ctrlV, paste, true, true, { 0, 0 } },
        // A key the field does not use reaches the tool from inside it (Escape cancels the tool).
        { "escape from a text field", { QStringLiteral("Escape") }, escape, true, true, { 1, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Counts counts;
        auto* root = new QWidget;
        auto* column = new QVBoxLayout(root);
        // Focus on a button, as after a click in the tool's panel: the key starts there.
        auto* button = new QPushButton(QStringLiteral("Choose…"), root);
        column->addWidget(button);
        auto* field = new QLineEdit(root);
        column->addWidget(field);
        auto* toolKey = new QShortcut(row.toolKey, root);
        toolKey->setContext(Qt::WindowShortcut);
        toolKey->setEnabled(row.toolKeyOn);
        QObject::connect(toolKey, &QShortcut::activated, [&counts] { ++counts.tool; });
        PlusWindow* window = PlusWindow::present(
            QStringLiteral("KivPlus.keys"), QStringLiteral("Keys"), true, root, 420, 260);
        ASSERT_TRUE(window);

        // The bar as the shell installs it on every titled window.
        auto* bar = new QMenuBar(window);
        QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
        for (const QKeySequence& key :
            { QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_D) }) {
            QAction* item = edit->addAction(key.toString());
            item->setShortcut(key);
            item->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(item, &QAction::triggered, [&counts] { ++counts.bar; });
        }
        window->layout()->setMenuBar(bar);

        ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::activeWindow() == window; }));
        if (row.focusOnText)
            field->setFocus();
        else
            button->setFocus();
        ASSERT_TRUE(TestDesktop::holdKeys(row.keys));
        TestSupport::waitUntil([&] { return counts.tool + counts.bar > 1; }, std::chrono::milliseconds(300));
        EXPECT_EQ(counts.tool, row.expected.tool);
        EXPECT_EQ(counts.bar, row.expected.bar);
        window->close();
        QApplication::processEvents();
    }
}
